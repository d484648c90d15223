// Delimited text (.csv, .tsv, .txt tables, our own approval and roster
// lists), read and written by one set of quoting rules: a field that starts
// with a quote (after blanks, which are then dropped) runs to its closing
// quote, "" inside it is one quote, and delimiters and line breaks inside it
// are text; a quote anywhere else is text. Lines end at LF, CR LF or a lone CR.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace Csv {

// The delimiter most of the first lines agree on: tab, comma or semicolon
// (comma for a file of one column).
QChar delimiter(QStringView text);

// Record by record, without copying the fields not asked for.
class Reader
{
public:
    Reader(QStringView text, QChar delimiter);

    // The next record; false at the end of the text. A blank line is a
    // record of one empty field.
    bool next();
    // The line the current record starts on (1-based; a quoted line break
    // inside a field counts).
    int line() const { return m_line; }
    qsizetype fieldCount() const { return qsizetype(m_fields.size()); }
    // The field's text, its quoting undone.
    QString field(qsizetype index) const;

private:
    struct Span
    {
        qsizetype from = 0;
        qsizetype to = 0;
        bool plain = true; // no quote in it: the text as it stands
    };

    QStringView m_text;
    char16_t m_delimiter;
    qsizetype m_at = 0;
    int m_nextLine = 1;
    int m_line = 0;
    std::vector<Span> m_fields;
};

// Every record at once; `lines`, when given, gets each record's first line.
QList<QStringList> parse(QStringView text, QChar delimiter = QLatin1Char(','), QList<int> *lines = nullptr);

// A field as written: quoted when it holds the delimiter, a quote, a line
// break or blanks at either end, so that parse() gives it back unchanged.
QString field(const QString &text, QChar delimiter = QLatin1Char(','));
// The fields joined by the delimiter, ended by CR LF.
QString line(const QStringList &fields, QChar delimiter = QLatin1Char(','));

} // namespace Csv

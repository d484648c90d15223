/*
 * Turns the photo part of a detail entry into link and label pairs, checks a link or a redirect
 * target against the http/https rules, and builds the file name a shown photo is saved under.
 * photoUrl and isAllowedRedirect share isFetchableScheme, so the first request and every redirect
 * hop pass the same scheme test. savedPhotoFileName works in a fixed order: it strips and replaces
 * characters, bounds the length, drops trailing dots and spaces, falls back to a default name when
 * nothing is left, and finally guards device names.
 */
#include "photo_links.h"

#include <QStringList>

namespace {

// Longest base name kept: well under the 255-unit limit of common file
// systems, leaving room for ".jpg" and a deep folder.
constexpr int kMaxBaseNameLength = 120;

// Refuses control characters below 0x20, DEL and the characters in the list, which include both
// path separators.
bool isRefusedInFileName(QChar c)
{
    static const QString refused = QStringLiteral("<>:\"/\\|?*");
    return c.unicode() < 0x20 || c.unicode() == 0x7f || refused.contains(c);
}

} // namespace

QList<PhotoItem> parsePhotoPart(const QString &photoPart)
{
    QList<PhotoItem> items;
    // SkipEmptyParts drops empty items, so a leading "*" or a doubled "**" adds nothing.
    const QStringList parts = photoPart.split(QLatin1Char('*'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        // The last "@" decides, so "a@b@c" gives link "a@b" and label "c".
        const qsizetype at = part.lastIndexOf(QLatin1Char('@'));
        if (at < 0)
            items.append({part, QString()});
        else
            items.append({part.left(at), part.mid(at + 1)});
    }
    return items;
}

bool isFetchableScheme(const QString &scheme)
{
    return scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
        || scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

bool isAllowedRedirect(const QUrl &from, const QUrl &to)
{
    const bool secure = from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const bool toSecure = to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    return to.isValid() && isFetchableScheme(to.scheme()) && !to.host().isEmpty() && (toSecure || !secure);
}

QUrl photoUrl(const QString &link)
{
    const QString trimmed = link.trimmed();
    if (trimmed.isEmpty())
        return QUrl();
    const QString text = trimmed.contains(QLatin1String("://")) ? trimmed : QStringLiteral("http://") + trimmed;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || !isFetchableScheme(url.scheme()) || url.host().isEmpty())
        return QUrl();
    return url;
}

QString savedPhotoFileName(const QString &caption)
{
    QString base;
    base.reserve(caption.size());
    for (const QChar c : caption) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char(':') || c == QChar(0xff0c))
            continue;
        // A refused character becomes "_" instead of being dropped, so "a/b" gives "a_b" and never
        // a subfolder.
        base.append(isRefusedInFileName(c) ? QLatin1Char('_') : c);
    }
    if (base.size() > kMaxBaseNameLength) {
        base.truncate(kMaxBaseNameLength);
        // Cutting at 120 units can split a surrogate pair; the lone high half is removed.
        if (base.back().isHighSurrogate())
            base.chop(1);
    }
    // Windows drops trailing dots and spaces; a name of dots alone would step
    // out of the folder.
    while (base.endsWith(QLatin1Char('.')) || base.endsWith(QLatin1Char(' ')))
        base.chop(1);
    // Reached by an empty caption or one made only of removed characters, dots and spaces.
    if (base.isEmpty())
        base = QStringLiteral("签到照片");
    // Device names are not files on Windows, with or without an extension.
    static const QStringList devices = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                        QStringLiteral("NUL")};
    // Only the part before the first dot counts, trimmed and uppercased, so "nul.tar" becomes
    // "_nul.tar.jpg".
    const QString stem = base.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    // Covers the numbered device names from COM and LPT with one digit, such as "COM1" or "lpt9".
    const bool numberedDevice = stem.size() == 4 && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT")))
                                && stem.at(3).isDigit();
    if (devices.contains(stem) || numberedDevice)
        base.prepend(QLatin1Char('_'));
    return base + QStringLiteral(".jpg");
}

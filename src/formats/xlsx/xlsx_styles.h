// The styles part: the number format of each cell style, which tells a date
// or a time from a plain number.
#pragma once

#include "cell_text.h"
#include "xlsx_package.h"

#include <QHash>
#include <QString>

#include <vector>

namespace Xlsx {

class StylesReader : public PartReader
{
public:
    QHash<int, NumberFormatKind> customKinds;
    std::vector<int> cellFormatIds;

    void startElement(std::string_view name, const char **attributes) override
    {
        if (name == "numFmt") {
            const char *id = attributeValue(attributes, "numFmtId");
            const char *code = attributeValue(attributes, "formatCode");
            if (id && code)
                customKinds.insert(parseRowNumber(id), numberFormatKind(QString::fromUtf8(code)));
        } else if (name == "cellXfs") {
            m_inCellFormats = true;
        } else if (name == "xf" && m_inCellFormats) {
            const char *id = attributeValue(attributes, "numFmtId");
            cellFormatIds.push_back(id ? parseRowNumber(id) : 0);
        }
    }

    void endElement(std::string_view name) override
    {
        if (name == "cellXfs")
            m_inCellFormats = false;
    }

private:
    bool m_inCellFormats = false;
};

} // namespace Xlsx

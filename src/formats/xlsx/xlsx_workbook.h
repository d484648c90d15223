// The workbook part: its sheets, the active one and the date system.
#pragma once

#include "xlsx_package.h"

#include <cstring>
#include <string>
#include <vector>

namespace Xlsx {

class WorkbookReader : public PartReader
{
public:
    // One id per <sheet>, in the order they stand; a sheet without the attribute gets an empty id.
    std::vector<std::string> sheetRelationIds;
    int activeTab = -1;
    bool date1904 = false;

    void startElement(std::string_view name, const char **attributes) override
    {
        if (name == "sheet") {
            const char *id = attributeValue(attributes, "id");
            sheetRelationIds.push_back(id ? id : "");
        } else if (name == "workbookView" && activeTab < 0) {
            if (const char *tab = attributeValue(attributes, "activeTab"))
                activeTab = parseRowNumber(tab);
        } else if (name == "workbookPr") {
            const char *flag = attributeValue(attributes, "date1904");
            // Only "1" or "true" choose the 1904 date system, and a later workbookPr overrides an
            // earlier one.
            date1904 = flag && (std::strcmp(flag, "1") == 0 || std::strcmp(flag, "true") == 0);
        }
    }
};

} // namespace Xlsx

#include "platform/sheets/Csv.h"

#include <fmt/format.h>

namespace {

bool IsBlank(const std::vector<std::string>& record) { return record.size() == 1 && record[0].empty(); }

}  // namespace

Result<CsvTable> ParseCsv(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

    std::vector<std::vector<std::string>> records;
    std::vector<size_t> lines;  // where each record starts
    std::vector<std::string> record;
    std::string field;
    size_t line = 1;
    size_t recordLine = 1;
    size_t i = 0;
    const size_t n = text.size();

    auto endRecord = [&] {
        record.push_back(std::move(field));
        field.clear();
        records.push_back(std::move(record));
        record.clear();
        lines.push_back(recordLine);
        recordLine = line;
    };

    while (i < n) {
        // At the start of a field.
        if (text[i] == '"') {
            size_t openLine = line;
            ++i;
            for (;;) {
                if (i >= n) return Result<CsvTable>::Fail(fmt::format("line {}: quoted field is not closed", openLine));
                char c = text[i];
                if (c == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (c == '\n') ++line;
                field += c;
                ++i;
            }
            if (i < n && text[i] != ',' && text[i] != '\r' && text[i] != '\n')
                return Result<CsvTable>::Fail(fmt::format("line {}: text after a closing quote", line));
        } else {
            // Unquoted: a stray quote inside is kept as it is, as spreadsheets read it.
            while (i < n && text[i] != ',' && text[i] != '\r' && text[i] != '\n') field += text[i++];
        }

        if (i >= n) break;
        if (text[i] == ',') {
            record.push_back(std::move(field));
            field.clear();
            ++i;
            if (i >= n) break;  // a trailing comma ends the last record with an empty field
            continue;
        }
        // Line break: CRLF, LF or a lone CR.
        if (text[i] == '\r') ++i;
        if (i < n && text[i] == '\n') ++i;
        ++line;
        endRecord();
    }
    // The last record when the text does not end with a line break.
    if (!field.empty() || !record.empty()) endRecord();
    else if (n > 0 && (text[n - 1] == '"' || text[n - 1] == ',')) endRecord();

    while (!records.empty() && IsBlank(records.back())) {
        records.pop_back();
        lines.pop_back();
    }

    CsvTable table;
    if (records.empty()) return table;
    table.header = std::move(records.front());
    table.rows.assign(std::make_move_iterator(records.begin() + 1), std::make_move_iterator(records.end()));
    table.rowLines.assign(lines.begin() + 1, lines.end());
    return table;
}

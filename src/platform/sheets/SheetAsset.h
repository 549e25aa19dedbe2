#pragma once
// The spreadsheet of design tables: a cached copy shipped as one CSV per sheet
// ("<streaming assets>/sheets/<sheet name>.csv"), optionally replaced in memory by
// a copy pulled from the sheet server. Rows are read into plain row classes whose
// fields are matched to columns by name:
//
//   struct EconomyDOB {
//       int Index = 0;
//       int ShieldPrice = 0;
//       static void Bind(SheetBinder<EconomyDOB>& b) {
//           b.Int("Index", &EconomyDOB::Index);
//           b.Int("ShieldPrice", &EconomyDOB::ShieldPrice);
//       }
//   };
//   std::vector<EconomyDOB> rows = asset.Read<EconomyDOB>("Economy Data");
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/sheets/Csv.h"

using SheetCell = std::variant<int, float, std::string>;

enum class SheetCellKind { Int, Float, String };

struct SheetColumn {
    std::string name;
    SheetCellKind kind;
};

template <typename Row>
class SheetBinder {
public:
    void Int(std::string column, int Row::*field) { Add<int>(std::move(column), field); }
    void Float(std::string column, float Row::*field) { Add<float>(std::move(column), field); }
    void String(std::string column, std::string Row::*field) { Add<std::string>(std::move(column), field); }

    const std::vector<SheetColumn>& Columns() const { return m_columns; }
    // cells[i] belongs to the i-th bound field; no value leaves the field's default.
    void Fill(Row& row, const std::vector<std::optional<SheetCell>>& cells) const {
        for (size_t i = 0; i < m_setters.size() && i < cells.size(); ++i)
            if (cells[i]) m_setters[i](row, *cells[i]);
    }

private:
    template <typename T>
    void Add(std::string column, T Row::*field) {
        constexpr auto kind = std::is_same_v<T, int>     ? SheetCellKind::Int
                              : std::is_same_v<T, float> ? SheetCellKind::Float
                                                         : SheetCellKind::String;
        m_columns.push_back({std::move(column), kind});
        m_setters.push_back([field](Row& row, const SheetCell& cell) { row.*field = std::get<T>(cell); });
    }
    std::vector<SheetColumn> m_columns;
    std::vector<std::function<void(Row&, const SheetCell&)>> m_setters;
};

// What one read met. Each problem is logged where it is found; this tells the caller
// whether to report success.
struct SheetReadStatus {
    bool found = false;       // the sheet exists and parses
    int missingColumns = 0;   // asked-for columns the sheet lacks
    int badCells = 0;         // cells that are not a number of the field's kind
    int blankRows = 0;        // rows of nothing but commas and blanks, skipped
    bool clean() const { return found && missingColumns == 0 && badCells == 0 && blankRows == 0; }
};

class SheetAsset {
public:
    using Completion = std::function<void(bool success)>;

    SheetAsset();
    ~SheetAsset();  // stops a pull still running (its completion is not called)
    SheetAsset(const SheetAsset&) = delete;
    SheetAsset& operator=(const SheetAsset&) = delete;

    // The folder of the cached CSV copies; forgets sheets read or pulled before.
    void Init();  // StreamingAssetsDir()/"sheets"
    void Init(std::filesystem::path folder);

    // One Row per data row, in row order. A missing sheet gives an empty list and a
    // logged error; a missing column or a bad cell leaves the field at its default (a
    // warning); a blank row (only commas and blanks) is skipped with a warning naming
    // its line, so that it never becomes a row of defaults.
    template <typename Row>
    std::vector<Row> Read(const std::string& sheetName, SheetReadStatus* status = nullptr) {
        SheetBinder<Row> binder;
        Row::Bind(binder);
        std::vector<Row> rows;
        SheetReadStatus own;
        auto sink = [&](const std::vector<std::optional<SheetCell>>& cells) {
            Row row{};
            binder.Fill(row, cells);
            rows.push_back(std::move(row));
        };
        ReadCells(sheetName, binder.Columns(), status ? *status : own, sink);
        return rows;
    }

    // GETs baseUrl + "/" + <percent-encoded sheet name> + ".csv" for every sheet, one
    // after another, through the net. Only when all of them arrive and parse do they replace the
    // copies in memory (the files stay). The completion runs inside a later Poll().
    void Pull(std::string baseUrl, std::vector<std::string> sheetNames, Completion completion);
    // The same from the "sheets.server_url" setting; fails when it is empty.
    void Pull(std::vector<std::string> sheetNames, Completion completion);
    // Once a frame, on the main thread: moves the net on and finishes the pulls that have
    // answered (or were dropped by an engine reset).
    void Poll();
    bool IsPulling() const;

    static std::string SheetUrl(const std::string& baseUrl, const std::string& sheetName);

private:
    using CellSink = std::function<void(const std::vector<std::optional<SheetCell>>&)>;
    void ReadCells(const std::string& sheetName, const std::vector<SheetColumn>& columns, SheetReadStatus& status,
                   const CellSink& sink);
    const CsvTable* FindSheet(const std::string& sheetName);

    struct PullJob;
    std::filesystem::path m_folder;
    std::map<std::string, CsvTable> m_sheets;  // read from disk or pulled
    std::set<std::pair<std::string, std::string>> m_warnedColumns;
    std::vector<std::unique_ptr<PullJob>> m_jobs;
    std::shared_ptr<int> m_life;  // the owner of the pull's requests
};

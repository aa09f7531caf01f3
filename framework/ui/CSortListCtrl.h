// The framework's list of rows and columns (player lists, move lists). Its columns come from one ColumnSpec text
// and are found again by title, so callers address cells by column title rather than by position. Rows carry one
// number of item data (the user id in the player lists). A column can be locked against resizing; the header can
// show a sort arrow.
//
// Texts of titles and cells are GBK at this interface.
#pragma once

#include "framework/ui/CSortHeaderCtrl.h"

#include <QTreeWidget>

#include <array>
#include <cstdint>
#include <string>

// Extended styles the list knows.
constexpr unsigned LVS_EX_GRIDLINES = 0x1;
constexpr unsigned LVS_EX_FULLROWSELECT = 0x20;

class CSortListCtrl : public QTreeWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxLocks = 256;

    explicit CSortListCtrl(QWidget* parent = nullptr);

    // Stores the spec; the columns change only with RebuildColumns.
    void SetColumnSpec(const std::string& spec);
    const std::string& GetColumnSpec() const { return m_columnSpec; }
    // Deletes every column and makes those of the spec.
    void RebuildColumns();
    // Index of the first column of the spec whose title equals the text (ASCII letters in either case), -1 when
    // none. The spec is searched, not the live header.
    int FindColumn(const std::string& title) const;
    void AddExtendedStyle(unsigned bits);
    unsigned GetExtendedStyle() const { return m_extendedStyle; }

    // Clears the selection; the number of rows.
    int DeselectAll();
    // Selects the row and gives the list the focus; with no rows or a negative index nothing happens. The number
    // of rows.
    int SelectItem(int index);
    // The first row whose data equals the value, -1 when none.
    int FindItemByData(std::intptr_t value) const;
    // Column locks: a locked column cannot be resized with the mouse. Indexes outside 0-255 are never locked.
    bool IsColumnLocked(int index) const;
    void SetColumnLock(int index, bool locked);
    // Sorts the rows by the column (numbers as numbers) and shows the arrow.
    void SortItems(int column, bool ascending);

    // Rows.
    int GetItemCount() const { return topLevelItemCount(); }
    // Inserts a row before the index (past the end: at the end) with the text in column 0; its index.
    int InsertItem(int index, const std::string& text);
    bool SetItemText(int item, int column, const std::string& text);
    std::string GetItemText(int item, int column) const;
    bool SetItemData(int item, std::intptr_t data);
    std::intptr_t GetItemData(int item) const;
    bool IsItemSelected(int item) const;
    bool DeleteItem(int item);
    void DeleteAllItems();

    CSortHeaderCtrl* GetHeaderCtrl() const { return m_header; }

private:
    void ApplyLocks();
    void ApplyAlignment(QTreeWidgetItem& row) const;

    CSortHeaderCtrl* m_header;
    std::string m_columnSpec;
    std::array<int, kMaxLocks> m_locks{};
    std::vector<int> m_formats;
    unsigned m_extendedStyle = 0;
};

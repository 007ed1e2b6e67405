// List boxes: rows of tab fields under a header, one row selected at most.
//
// Threads: the host's user-interface thread only (see <DG/Panel.hpp>).
//
// Rows ("list items") and tab fields count from 1. A call that names a row or a field the list lacks does
// nothing. A list holds at most MaxItemCount rows, as row numbers are 16-bit: AppendItem adds none beyond.
// Every call on a list is counted per operation, so a test can show that a refresh that found nothing to
// change touched nothing (<DG/Driver.hpp> reads the counts).
//
// Failures: see <DG/Panel.hpp>.
#pragma once

#include <DG/Item.hpp>

namespace DG {

class ListBox : public Item {
public:
    enum Justification { Left = 0, Center, Right };
    enum Truncation { NoTruncate = 0, EndTruncate, MiddleTruncate };
    static constexpr Int16 MaxItemCount = 32767;

    ~ListBox() override;

    // The number of tab fields of every row (at least 1; 1 at start). Fields beyond a smaller count are
    // dropped from the rows and the header.
    void SetTabFieldCount(Int16 count);
    // The header's text and width above tab field `headerItem`.
    void SetHeaderItemText(Int16 headerItem, const GS::UniString& text);
    void SetHeaderItemSize(Int16 headerItem, Int16 size);
    // The width available for rows: the list's own width.
    Int16 GetItemWidth() const;
    // Where tab field `tabIndex` begins and ends within a row, and how its text sits there.
    void SetTabFieldProperties(Int16 tabIndex, Int16 begPos, Int16 endPos, Justification justification,
                               Truncation truncation, bool hasSeparator, bool status);

    // Adds an empty row at the end; none when the list holds MaxItemCount rows.
    void AppendItem();
    // Sets the text of field `tabIndex` of row `listItem`; -1 names the last row.
    void SetTabItemText(Int16 listItem, Int16 tabIndex, const GS::UniString& text);
    // Deletes row `listItem`; 0 deletes every row and scrolls back to the top. A selected row that is
    // deleted leaves no row selected.
    void DeleteItem(Int16 listItem);
    // Selects row `listItem`; 0 leaves no row selected.
    void SelectItem(Int16 listItem);
    // The selected row if it is `startItem` or after it, else 0; 0 when no row is selected.
    Int16 GetSelectedItem(Int16 startItem = 1) const;
    Int16 GetItemCount() const;

protected:
    ListBox(const Panel& panel, Int16 item);
};

class SingleSelListBox : public ListBox {
public:
    SingleSelListBox(const Panel& panel, Int16 item);
    ~SingleSelListBox() override;
};

} // namespace DG

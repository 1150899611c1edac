#pragma once
// The benchmark's reference: the If-Done-OCO confirmation as a competent Qt developer would write
// it by hand, with plain Qt widgets and the program's own data: the same title, table and
// buttons at the same places, in the program's font, the theme's colours and the theme's button
// pictures, the leg texts made by the same business helper from the same register block. A
// QDialog with a QLabel, the table, and two push buttons that draw the theme's picture under
// their caption. The table is either a QTableWidget (spans for the headings, the sides in their
// colours), the widget Qt offers for it, or a plain widget that paints the same cells itself, the
// cheapest way Qt has to show them. No screen library, no dialog-screen window, no link items:
// the opener hands the block over directly and takes the answer from the run. UI thread only.

#include <QDialog>

class CLinkRegisterOrderInfo;

class HandWrittenConfirm final : public QDialog {
public:
    enum class Table { ItemWidget, Painted };

    // The confirmation of block (its order-number row left out), titled title, centred on
    // parent, with its table made as table says.
    HandWrittenConfirm(QWidget* parent, const CLinkRegisterOrderInfo& block, const QString& title,
                       Table table);
};

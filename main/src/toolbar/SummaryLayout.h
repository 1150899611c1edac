#pragma once
// The account summary's columns on the toolbar form: each column is a label and its amount side
// by side (two rows of them), and the columns follow each other left to right. The template gives
// their places for its own small font; the form draws in the font the user chose, so the columns
// are widened to the widest label and the widest amount in that font, and everything to their
// right moves along. Plain arithmetic, no widgets.

#include <cstdint>
#include <vector>

// One column: the left edge and width of its labels and of its amounts, in form pixels.
struct SummaryColumn {
    int32_t labelX = 0;
    int32_t labelWidth = 0;
    int32_t valueX = 0;
    int32_t valueWidth = 0;
};

// Widens each column so that its labels are at least labelNeeds[i] wide and its amounts at least
// valueNeed wide, never narrower than given, keeping the gaps between label, amount and the next
// column. labelNeeds holds one width per column (missing ones ask for nothing). Returns how far
// the right edge of the last column moved.
int32_t FitSummaryColumns(std::vector<SummaryColumn>& columns,
                          const std::vector<int32_t>& labelNeeds, int32_t valueNeed);

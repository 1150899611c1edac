#pragma once
// Holds a grid's repaints for one scope: a fill of many cells notes its redraws instead of
// sending them, and the grid repaints once when the outermost lock ends. Locks nest: each one
// puts back the state it found, so an inner lock ending inside an outer one repaints nothing.
// UI thread only.
//
// Layer: Qt. Built into KXGridEx over Qt Widgets; model code never includes it.

#include "platform/grid/GridView.h"

#pragma GCC visibility push(default)

class ScopedGridUpdateLock {
public:
    explicit ScopedGridUpdateLock(platform::grid::GridView& grid)
        : m_grid(grid), m_bWasLocked(grid.lockUpdate(true)) {}
    ~ScopedGridUpdateLock() { m_grid.lockUpdate(m_bWasLocked); }
    ScopedGridUpdateLock(const ScopedGridUpdateLock&) = delete;
    ScopedGridUpdateLock& operator=(const ScopedGridUpdateLock&) = delete;

private:
    platform::grid::GridView& m_grid;
    bool m_bWasLocked;
};

#pragma GCC visibility pop

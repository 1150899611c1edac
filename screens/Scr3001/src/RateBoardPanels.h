#pragma once
// The rate board's panel display: one quick-order rate panel per board product, made from the
// panel library (Screen/Scr2006.so) inside the board's window, laid out in rows, priced by the
// board's latest-price replies and kept in step with the product list, the font, the theme and
// the trading session.
//
// The board owns one of these beside its grids. The panels are child windows of the board; this
// object owns them (with the library's DestroyScreen) and ends them before the board goes.
// Everything it needs of the board beyond its window goes through Host. UI thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "KXCommonLib/screens/ScreenLibrary.h"
#include "platform/ui/Geometry.h"

class BoardHostedPanel;
class CPriceInfo;
class QWidget;
class ScreenLoader;

class RateBoardPanels {
public:
    // What the panel display needs of the board that holds it.
    class Host {
    public:
        // The board's pairs in display order.
        virtual std::vector<std::string> BoardPairs() const = 0;
        virtual double ScreenScale() const = 0;
        virtual int32_t FontEntry() const = 0;
        // True when sizes follow the font's text height.
        virtual bool FontFollowsScale() const = 0;
        // The top of the display radio buttons; the panels start below them.
        virtual int32_t PanelButtonTop() const = 0;
        // Tells the user, as a message box of the board.
        virtual void ShowMessage(const std::string& text) = 0;
        // Sizes the board for panels over `width` x `height`; a frame keeps at least
        // `clientHeight`.
        virtual void ResizeForPanels(int32_t width, int32_t height, int32_t clientHeight) = 0;

    protected:
        ~Host() = default;
    };

    RateBoardPanels(QWidget& board, Host& host);
    ~RateBoardPanels();
    RateBoardPanels(const RateBoardPanels&) = delete;
    RateBoardPanels& operator=(const RateBoardPanels&) = delete;

    // Where the panel library is looked for; the process's screen loader by default.
    void SetLoader(ScreenLoader* loader) { m_pLoader = loader; }
    // The area the panels are laid out in, before the first layout.
    void SetArea(const platform::ui::Rect& area) { m_rcArea = area; }

    // Shows the panels: loads them the first time, else lays them out again (after a resync
    // when the product list changed meanwhile).
    void Show();
    void Hide();
    // The board's window became cx x cy.
    void OnAreaResized(int32_t cx, int32_t cy);
    // The product list changed: panels follow it now when loaded, else they load again.
    void OnProductListChanged();
    // The product list changed while a grid display was shown: the next Show resyncs.
    void MarkForResync() { m_bResync = true; }
    // The board's font, theme and trading session, handed on to every panel.
    void ChangeFont(int32_t entry, bool scale);
    void ChangeTheme(int32_t theme);
    void TradingSessionStatus(const std::string& status);
    // Ends every panel (its own teardown first) and forgets them.
    void Destroy();

    // Hands the prices of a good latest-price reply to every panel.
    void PassPrices(const std::vector<CPriceInfo>& prices);
    // Selects the saved pairs in the first panels.
    void ApplySavedPairs(const std::vector<std::string>& pairs);
    // The panels' pairs, in order.
    std::vector<std::string> Pairs() const;

    const std::vector<BoardHostedPanel*>& Panels() const { return m_arrPanels; }
    int32_t Count() const { return m_nCount; }
    bool IsLoaded() const { return m_bLoaded; }
    int32_t PerRow() const { return m_nPerRow; }
    const platform::ui::Rect& Area() const { return m_rcArea; }

private:
    void Load();
    BoardHostedPanel* CreatePanel();
    void Layout(bool reassign, bool keepFrame);
    void Resync();
    void AssignPair(BoardHostedPanel* panel, const std::string& pair);
    static void RemoveExcludedPairs(BoardHostedPanel* panel);
    void DestroyLast();

    QWidget& m_board;
    Host& m_host;
    ScreenLoader* m_pLoader = nullptr;
    ScreenLibrary* m_pLibrary = nullptr;
    std::vector<BoardHostedPanel*> m_arrPanels;
    std::vector<LoadedScreen> m_arrScreens;  // the panels' forms, in the same order
    int32_t m_nCount = 0;
    bool m_bLoaded = false;
    bool m_bResync = false;
    int32_t m_nPerRow = 0;
    platform::ui::Rect m_rcArea;
    platform::ui::Point m_ptContentExtent;
    bool m_bInLayout = false;
};

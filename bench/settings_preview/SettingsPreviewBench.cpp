// One theme change on the display settings page as a person makes it: the page opened through
// the settings library's export (libKXMainSetup.so loaded by name, as the program loads it), its
// theme combo switched to the other theme, which reads the theme's pictures again and recolours
// the preview ("注文一覧": its frame, filter row and the working-order list's grid), and the
// preview frame repainted. Each side's window is shown until the window system has exposed it
// and its first paint has reached it (a repaint before that paints nothing), and the warm-up
// checks that each side's repaint reaches it. The reference reads the same pictures through the
// same theme manager and paints the same grid layout (a copy of the preview grid's cells, widths,
// heights and covered ranges) with platform/grid alone, recoloured for the theme, at the same size.
// What is left between the two is the page's, the frame's and the list kit's own work. Both run
// against the simulated broker's data in one process, round by round after a warm-up of each;
// prints min, median and max per change and the ratio of the medians (ours over the reference).

#include <dlfcn.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <string>

#include "KXCommonLib/frames/CKXMDIChildWnd.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Rounds.h"
#include "ShowPainted.h"
#include "kxtest/PaintCounter.h"
#include "kxtest/ProgramOnBroker.h"
#include "platform/grid/GridView.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowOps.h"

namespace {

constexpr int kDisplayPage = 6001;
constexpr int32_t kPageFrame = 1359;
constexpr int32_t kThemeCombo = 1379;
constexpr int32_t kPreviewGrid = 8001;
constexpr int kSteps = 20;
// The colours the list's cells take (ColorInfo.dat): grid text and input-cell background.
constexpr int32_t kTextColor = 95;
constexpr int32_t kBackColor = 93;

// The whole run happens inside the dialog's modal run, with the page shown.
class PreviewRunner final : public platform::ui::ModalRunner {
public:
    int32_t run(QDialog& dialog) override {
        if (!kxbench::ShowPainted(dialog))
            kxtest::BenchFail("the settings dialog was not painted");
        QWidget* frameStatic = nullptr;
        for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (platform::ui::ControlIdOf(child) == kPageFrame)
                frameStatic = child;
        QWidget* page =
            platform::ui::FirstDescendantOfType<platform::ui::TemplateDialog>(frameStatic);
        auto* themes =
            page ? dynamic_cast<QComboBox*>(platform::ui::ChildWindowById(page, kThemeCombo))
                 : nullptr;
        CKXMDIChildWnd* frame = nullptr;
        for (QWidget* child : page ? page->findChildren<QWidget*>() : QList<QWidget*>())
            if (auto* found = dynamic_cast<CKXMDIChildWnd*>(child))
                frame = found;
        CKXGrid* grid = frame ? dynamic_cast<CKXGrid*>(platform::ui::ChildWindowById(
                                    frame->findChild<QWidget*>(), kPreviewGrid))
                              : nullptr;
        if (themes == nullptr || frame == nullptr || grid == nullptr)
            kxtest::BenchFail("the display page or its preview did not open");

        // The reference: the same cells on a bare platform grid of the same size.
        platform::grid::GridView reference;
        reference.core() = grid->core();
        reference.resize(grid->size());
        if (!kxbench::ShowPainted(reference))
            kxtest::BenchFail("the reference grid was not painted");
        const int32_t rows = reference.core().rowCount();
        const int32_t cols = reference.core().colCount();

        int theme = themes->currentIndex();
        const auto ours = [&] {
            theme = 1 - theme;
            themes->setCurrentIndex(theme);
            frame->repaint();
        };
        int referenceTheme = theme;
        const auto bare = [&] {
            referenceTheme = 1 - referenceTheme;
            CThemeManager& manager = *ThemeManager();
            manager.ChangeThemeImage(referenceTheme);
            platform::grid::CellStyle colours;
            colours.textColor = manager.GetColor(kTextColor, referenceTheme);
            colours.backColor = manager.GetColor(kBackColor, referenceTheme);
            reference.core().storeStyleRange({1, 1, rows, cols}, colours);
            reference.viewport()->repaint();
        };
        kxtest::PaintCounter framePainted(frame);
        kxtest::PaintCounter referencePainted(reference.viewport());
        for (int i = 1; i <= 4; ++i) {
            ours();
            bare();
            if (framePainted.paints < i || referencePainted.paints < i)
                kxtest::BenchFail("a theme change's repaint did not paint");
        }
        if (grid->GetTheme() != theme)
            kxtest::BenchFail("the preview grid did not take the chosen theme");
        kxbench::Rounds rounds("real time per theme change", "ms", 1e3);
        rounds.keepProcessorTime(&kxbench::ProcessCpuSeconds);
        rounds.add("display page preview", kxbench::Timed(kSteps, ours));
        rounds.add("platform grid alone", kxbench::Timed(kSteps, bare));
        rounds.run(9);
        rounds.print();
        rounds.printRatio("display page preview", "platform grid alone", "(goal <= 1.3)");
        rounds.printProcessorTime("display page preview", "platform grid alone", kSteps);
        measured = true;
        dialog.hide();
        return platform::ui::kIdCancelButton;
    }
    bool measured = false;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    kxtest::ProgramOnBroker program;
    PreviewRunner runner;
    platform::ui::ScopedModalRunner useRunner(runner);
    void* library = dlopen(KX_MAINSETUP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        kxtest::BenchFail(std::string("the settings library did not load: ") + dlerror());
    using OpenFn = int (*)(int);
    auto open = reinterpret_cast<OpenFn>(dlsym(library, "OpenMainSetup"));
    if (open == nullptr)
        kxtest::BenchFail("the settings library has no OpenMainSetup");
    open(kDisplayPage);
    if (!runner.measured)
        kxtest::BenchFail("the display page was not measured");
    program.failOnBoxes();
    return 0;
}

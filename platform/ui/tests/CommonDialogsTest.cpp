/*
 * Checks the printer, file, colour and font choosers reached through CurrentCommonDialogs(). Some
 * tests install a ScriptedCommonDialogs, which answers from queues the test fills and records the
 * requests; the others keep the Qt dialogs and let the fixture's ScriptedModalRunner act inside
 * them. Either way the answer must be queued before the chooser is called, because the call
 * returns the finished result. An empty queue counts as a cancel, and several tests use that to
 * check the "no answer" path. The PDF helpers read back the file a scripted printer wrote, so the
 * drawn size is measured in the output itself.
 */
#include "platform/ui/CommonDialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSpinBox>

#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FontColorDialog.h"

namespace common_dialogs_test {

using namespace platform::ui;

// scopedRunner is built from runner, so it has to be declared after it. Members are destroyed in
// reverse order, which ends the scope while runner still exists.
class Dialogs : public ::testing::Test {
protected:
    Dialogs() { kxtest::TestApp(); }
    ScriptedModalRunner runner;
    ScopedModalRunner scopedRunner{runner};
};

// The decompressed content of every stream of a PDF file that Qt wrote.
std::vector<QByteArray> PdfStreams(const QString& path) {
    // Searches the bytes for the stream keywords instead of parsing the file's object table, so it
    // relies on the keyword being followed by a single newline. A file that cannot be opened gives
    // an empty list.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray pdf = file.readAll();
    std::vector<QByteArray> streams;
    qsizetype at = 0;
    while ((at = pdf.indexOf("stream\n", at)) >= 0) {
        // 7 is the length of "stream\n", so start is the first byte of the data.
        const qsizetype start = at + 7;
        const qsizetype end = pdf.indexOf("endstream", start);
        // An unterminated stream ends the scan; the streams gathered before it are still returned.
        if (end < 0)
            break;
        // The dictionary stands directly in front of its stream, so the last "<<" before the
        // keyword is where the look for the filter name begins.
        const QByteArray dictionary =
            pdf.mid(pdf.lastIndexOf("<<", at), at - pdf.lastIndexOf("<<", at));
        QByteArray data = pdf.mid(start, end - start);
        if (dictionary.contains("/FlateDecode")) {
            QByteArray sized(4, 0);
            // qUncompress wants the expected size as four big-endian bytes in front of the zlib
            // data, and a PDF stream has none. 64 MiB is 0x04000000, so the bytes become 4, 0, 0,
            // 0; it is only room for the output, and shorter data comes back at its real length.
            const quint32 room = 64u * 1024 * 1024;
            sized[0] = char(room >> 24);
            sized[1] = char(room >> 16);
            sized[2] = char(room >> 8);
            sized[3] = char(room);
            data = qUncompress(sized + data);
        }
        streams.push_back(data);
        // 9 is the length of "endstream". Resuming behind it matters, because "endstream\n" itself
        // contains "stream\n" and would be taken for the start of another stream.
        at = end + 9;
    }
    return streams;
}

// The area, in PDF points, that the page's content stream gives the image it draws: the product
// of the "cm" matrices in front of the "Do" (each here only scales and moves).
QSizeF DrawnImageSize(const QByteArray& content) {
    double sx = 1, sy = 1;
    // Six numbers precede "cm". The first and fourth are the horizontal and vertical scale, the
    // second and third would be rotation or skew, and the last two move the origin, so only groups
    // 1 and 4 affect the size.
    static const QRegularExpression matrix(
        QStringLiteral(R"(([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+) cm)"));
    // Matrices behind the first " Do" belong to later drawing and must not be multiplied in. The
    // caller passes only content that has a " Do".
    const QString text = QString::fromLatin1(content.left(content.indexOf(" Do")));
    for (auto it = matrix.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Nested scales multiply: 0.12 (72 / 600) followed by 4800 would give 576 points.
        sx *= m.captured(1).toDouble();
        sy *= m.captured(4).toDouble();
    }
    // The PDF y axis points up and the painter's points down, so a vertical factor can be
    // negative; only the extent is wanted.
    return QSizeF(std::abs(sx), std::abs(sy));
}

TEST_F(Dialogs, ScriptedPrinterTakesThePageSizeTheTestGives) {
    ScriptedCommonDialogs dialogs;
    ScopedCommonDialogs scoped(dialogs);
    kxtest::TempDir dir;
    // The size has to be set before choosePrinter, which hands back a printer already set up. At
    // the requested 600 dots per inch, width() must be 8 x 600 and height() 11 x 600 with no
    // margin taken off.
    dialogs.printPageWidthInches = 8;
    dialogs.printPageHeightInches = 11;
    dialogs.printFiles.push_back(dir.path() + "/page.pdf");
    const auto answer = CurrentCommonDialogs().choosePrinter(nullptr, PrintRequest{"印刷", 600});
    ASSERT_TRUE(answer);
    // The whole 8 x 11 inch page is drawn on: 4800 x 6600 dots.
    EXPECT_EQ(4800, answer->printer->width());
    EXPECT_EQ(6600, answer->printer->height());
}

TEST_F(Dialogs, ScriptedPrinterIsAPdfPrinterWhosePageIsInDots) {
    ScriptedCommonDialogs dialogs;
    ScopedCommonDialogs scoped(dialogs);
    kxtest::TempDir dir;
    const QString path = QString::fromStdString(dir.path() + "/chart.pdf");
    // No file is queued yet, so there is no printer. The request is recorded all the same, which
    // is why two requests are expected further down and the answered one has index 1.
    EXPECT_FALSE(CurrentCommonDialogs().choosePrinter(nullptr, PrintRequest{"印刷", 600}));
    dialogs.printFiles.push_back(path.toStdString());
    const auto answer = CurrentCommonDialogs().choosePrinter(nullptr, PrintRequest{"印刷", 600});
    ASSERT_TRUE(answer);
    ASSERT_EQ(2u, dialogs.printRequests.size());
    EXPECT_EQ("印刷", dialogs.printRequests[1].title);
    QPrinter& printer = *answer->printer;
    EXPECT_EQ(600, printer.resolution());
    // The page in dots is the page in points at 600 / 72.
    const QRectF dots = printer.pageRect(QPrinter::DevicePixel);
    const QRectF points = printer.pageRect(QPrinter::Point);
    EXPECT_NEAR(points.width() * 600 / 72, dots.width(), 1.0);
    EXPECT_NEAR(points.height() * 600 / 72, dots.height(), 1.0);
    // The picture drawn next is 4800 dots wide, so the sheet has to be wider than that to hold it.
    ASSERT_GT(printer.paperRect(QPrinter::DevicePixel).width(), 4800);

    // 480 x 240 pixels are stretched tenfold into the 4800 x 2400 target. The size found in the
    // PDF therefore has to come from the target rectangle, not from the pixel count.
    QImage picture(480, 240, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QPainter painter(&printer);
    painter.drawImage(QRect(0, 0, 4800, 2400), picture);
    // Ending the painter finishes the PDF, so this must come before PdfStreams opens the file.
    ASSERT_TRUE(painter.end());
    // 4800 x 2400 dots at 600 dpi: 8 x 4 inches, 576 x 288 points of the PDF page.
    QSizeF drawn;
    // A default QSizeF is -1 x -1, so both checks below fail if no stream draws an image.
    for (const QByteArray& stream : PdfStreams(path)) {
        if (stream.contains(" Do"))
            drawn = DrawnImageSize(stream);
    }
    EXPECT_NEAR(576.0, drawn.width(), 0.01);
    EXPECT_NEAR(288.0, drawn.height(), 0.01);
}

TEST_F(Dialogs, QtPrintDialogSetsUpThePrinterAtTheAskedResolution) {
    // The queued step receives the dialog in place of a person, and its return value becomes the
    // dialog's result. ASSERT macros return void and cannot be used in a lambda that returns a
    // value, hence EXPECT followed by a plain null test.
    runner.then([](QDialog& dialog) {
        auto* print = dynamic_cast<QPrintDialog*>(&dialog);
        EXPECT_NE(nullptr, print);
        if (print) {
            EXPECT_EQ(300, print->printer()->resolution());
        }
        return int32_t{QDialog::Accepted};
    });
    const auto answer = CurrentCommonDialogs().choosePrinter(nullptr, PrintRequest{"印刷", 300});
    ASSERT_TRUE(answer);
    EXPECT_EQ(300, answer->printer->resolution());
    // One dialog has run so far, so exactly one title is expected. The next call finds no queued
    // step left and ends as cancelled.
    EXPECT_EQ(std::vector<std::string>{"印刷"}, runner.titles());
    // Cancel: no printer.
    EXPECT_FALSE(CurrentCommonDialogs().choosePrinter(nullptr, PrintRequest{"印刷", 300}));
}

TEST_F(Dialogs, ScriptedFileDialogsRecordTheRequestAndCheckTheAnswer) {
    ScriptedCommonDialogs dialogs;
    ScopedCommonDialogs scoped(dialogs);
    kxtest::TempDir dir;
    const std::string existing = dir.path() + "/chart.bmp";
    QFile file(QString::fromStdString(existing));
    // An empty file is enough, as the cases depend only on whether the path exists.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // An entry of answers is a path picked by the person, or nullopt for cancel. overwrite holds
    // the replies to the overwrite question, and questions is how often it must be asked.
    struct Case {
        FileRequest request;
        std::vector<std::optional<std::string>> answers;
        std::vector<bool> overwrite;
        std::optional<std::string> expected;
        size_t questions;
    };
    const FileRequest open{
        FileDialogMode::Open, "開く", "Image File (*.bmp)|*.bmp||", "chart", "bmp", kFileMustExist};
    const FileRequest save{
        FileDialogMode::Save, "名前を付けて保存", "Image File (*.bmp)|*.bmp||", "chart.bmp", "bmp",
        kFileAskOverwrite};
    // Opening: "missing" names no existing file, so the next answer is tried, and "chart" becomes
    // the existing chart.bmp; when the queue runs out the result is empty. Saving: "chart" becomes
    // chart.bmp, the overwrite question is answered with false, and "other" is taken as other.bmp
    // after one question. With kFileCheckNone the existing path is returned unasked.
    const Case cases[] = {
        {open, {dir.path() + "/missing", dir.path() + "/chart"}, {}, existing, 0},
        {open, {dir.path() + "/missing"}, {}, std::nullopt, 0},
        {open, {std::nullopt}, {}, std::nullopt, 0},
        {save, {dir.path() + "/new"}, {}, dir.path() + "/new.bmp", 0},
        {save,
         {dir.path() + "/chart", dir.path() + "/other"},
         {false},
         dir.path() + "/other.bmp",
         1},
        {save, {existing}, {true}, existing, 1},
        {FileRequest{FileDialogMode::Save, "", "", "", "", kFileCheckNone},
         {existing},
         {},
         existing,
         0},
    };
    for (const Case& c : cases) {
        // dialogs outlives the loop, so answers, replies and questions are replaced for each case.
        // fileRequests keeps growing, which is why the checks below look at its last entry.
        dialogs.files.assign(c.answers.begin(), c.answers.end());
        dialogs.overwriteAnswers.assign(c.overwrite.begin(), c.overwrite.end());
        dialogs.overwriteQuestions.clear();
        EXPECT_EQ(c.expected, CurrentCommonDialogs().chooseFile(nullptr, c.request))
            << c.request.title << " " << c.answers.size();
        EXPECT_EQ(c.questions, dialogs.overwriteQuestions.size()) << c.request.title;
        EXPECT_EQ(c.request.title, dialogs.fileRequests.back().title);
        EXPECT_EQ(c.request.filter, dialogs.fileRequests.back().filter);
        EXPECT_EQ(c.request.initialName, dialogs.fileRequests.back().initialName);
    }
}

TEST_F(Dialogs, QtFileDialogTakesTheFilterTextAndTheDefaultExtension) {
    kxtest::TempDir dir;
    runner.then([&](QDialog& dialog) {
        auto* files = dynamic_cast<QFileDialog*>(&dialog);
        EXPECT_NE(nullptr, files);
        // Rejecting a dialog of another type keeps the lines below from using a null pointer; the
        // failed EXPECT has already been noted.
        if (!files)
            return int32_t{QDialog::Rejected};
        // The filter text alternates label and pattern, separated by bars. Only the label reaches
        // Qt, since it already carries its pattern in brackets.
        EXPECT_EQ(QStringList{"Image File (*.bmp)"}, files->nameFilters());
        EXPECT_EQ(QStringLiteral("bmp"), files->defaultSuffix());
        EXPECT_EQ(QFileDialog::AcceptSave, files->acceptMode());
        EXPECT_FALSE(files->testOption(QFileDialog::DontConfirmOverwrite));
        // The name is given without an extension, so the ".bmp" in the result can only come from
        // the default suffix.
        files->selectFile(QString::fromStdString(dir.path() + "/picture"));
        return int32_t{QDialog::Accepted};
    });
    const auto chosen = CurrentCommonDialogs().chooseFile(
        nullptr, FileRequest{FileDialogMode::Save, "保存", "Image File (*.bmp)|*.bmp||", "picture",
                             "bmp", kFileAskOverwrite});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(dir.path() + "/picture.bmp", *chosen);
    EXPECT_EQ(std::vector<std::string>{"保存"}, runner.titles());
}

TEST_F(Dialogs, QtColourDialogAnswersItsColourOrNothing) {
    // Only one step is queued. The second chooseColor below is thus cancelled, and must give
    // nullopt rather than the initial colour.
    runner.then([](QDialog& dialog) {
        auto* colours = dynamic_cast<QColorDialog*>(&dialog);
        EXPECT_NE(nullptr, colours);
        if (!colours)
            return int32_t{QDialog::Rejected};
        EXPECT_EQ(QColor(10, 20, 30), colours->currentColor());
        colours->setCurrentColor(QColor(200, 100, 50));
        return int32_t{QDialog::Accepted};
    });
    EXPECT_EQ(Rgb(200, 100, 50),
              CurrentCommonDialogs().chooseColor(nullptr, ColorRequest{Rgb(10, 20, 30), "色"}));
    EXPECT_EQ(std::nullopt,
              CurrentCommonDialogs().chooseColor(nullptr, ColorRequest{Rgb(10, 20, 30), "色"}));
}

// The label font the chart's order lines start with, as a settings file stores it.
LogicalFont LabelFont() {
    LogicalFont font;
    font.height = -12;
    font.weight = 400;
    font.charSet = kCharSetShiftJis;
    font.pitchAndFamily = 50;
    font.face = "ＭＳ Ｐゴシック";
    return font;
}

// Each case opens the dialog on a font, lets person act on it, and compares the result with
// expected applied to that same font. A field the person did not touch has to come back unchanged,
// even where the dialog's controls cannot express its value.
TEST_F(Dialogs, FontDialogReturnsEveryUntouchedFieldExactly) {
    struct Case {
        const char* name;
        LogicalFont initial;
        std::function<void(FontColorDialog&)> person;
        std::function<LogicalFont(LogicalFont)> expected;
    };
    // A positive height and a weight of 600 are the risky inputs: a size in points loses the sign,
    // and a bold check box has no state for a weight between normal and bold.
    const auto positive = [] {
        LogicalFont f = LabelFont();
        f.height = 15;  // a cell height
        f.weight = 600;
        f.italic = true;
        return f;
    }();
    const Case cases[] = {
        {"unchanged", LabelFont(), [](FontColorDialog&) {}, [](LogicalFont f) { return f; }},
        {"cell height and semibold unchanged", positive, [](FontColorDialog&) {},
         [](LogicalFont f) { return f; }},
        {"bold clicked", LabelFont(),
         [](FontColorDialog& d) {
             // Clicks near the left edge, where the check box has its indicator; the middle of a
             // wide box may lie beyond its text.
             kxtest::MouseClick(d.boldBox(), QPoint(5, d.boldBox()->height() / 2));
         },
         [](LogicalFont f) {
             f.weight = kWeightBold;
             return f;
         }},
        {"size typed", LabelFont(),
         [](FontColorDialog& d) {
             d.sizeBox()->setFocus();
             kxtest::KeyClick(d.sizeBox(), Qt::Key_Up);
         },
         [](LogicalFont f) {
             // One step up must land on 10 points, so the box has to start at 9 for the label
             // font's height of -12.
             f.height = FontHeightFromPoints(10);
             return f;
         }},
    };
    for (const Case& c : cases) {
        // Capturing by reference works because chooseFont runs the step before it returns, while c
        // is still in scope.
        runner.then([&](QDialog& dialog) {
            auto* fonts = dynamic_cast<FontColorDialog*>(&dialog);
            EXPECT_NE(nullptr, fonts) << c.name;
            if (!fonts)
                return int32_t{QDialog::Rejected};
            // The step shows and activates the dialog itself, so that the focus and the simulated
            // input reach a visible window.
            dialog.show();
            dialog.activateWindow();
            c.person(*fonts);
            return int32_t{QDialog::Accepted};
        });
        const auto chosen = CurrentCommonDialogs().chooseFont(
            nullptr, FontRequest{c.initial, Rgb(40, 40, 40), "フォント"});
        ASSERT_TRUE(chosen) << c.name;
        EXPECT_EQ(c.expected(c.initial), chosen->font) << c.name;
        EXPECT_EQ(Rgb(40, 40, 40), chosen->color) << c.name;
    }
}

TEST_F(Dialogs, FontDialogColourComesFromItsColourButton) {
    ScriptedCommonDialogs colours;
    runner.then([&](QDialog& dialog) {
        auto& fonts = dynamic_cast<FontColorDialog&>(dialog);
        // Installed only inside the step. Had it been in place before chooseFont was called, that
        // call would have been answered by the script too, and no font dialog would have opened.
        // It ends with the step.
        ScopedCommonDialogs scoped(colours);
        colours.colors.push_back(Rgb(0, 0, 255));
        fonts.colorButton()->chooseOther();
        return int32_t{QDialog::Accepted};
    });
    const auto chosen =
        CurrentCommonDialogs().chooseFont(nullptr, FontRequest{LabelFont(), Rgb(255, 0, 0), ""});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(Rgb(0, 0, 255), chosen->color);
    EXPECT_EQ(LabelFont(), chosen->font);
    ASSERT_EQ(1u, colours.colorRequests.size());
    // The button's chooser must start from the colour the font dialog was opened with, not from a
    // default.
    EXPECT_EQ(Rgb(255, 0, 0), colours.colorRequests[0].initial);
}

TEST_F(Dialogs, ScriptedFontAndColourAnswersAreQueued) {
    ScriptedCommonDialogs dialogs;
    ScopedCommonDialogs scoped(dialogs);
    dialogs.fonts.push_back(FontChoice{LabelFont(), Rgb(1, 1, 1)});
    EXPECT_EQ((FontChoice{LabelFont(), Rgb(1, 1, 1)}),
              CurrentCommonDialogs().chooseFont(nullptr, FontRequest{LabelFont(), 0, "F"}));
    // The single queued font is used up, so this call counts as cancelled, yet its request is
    // still recorded as the second one.
    EXPECT_FALSE(CurrentCommonDialogs().chooseFont(nullptr, FontRequest{}));
    ASSERT_EQ(2u, dialogs.fontRequests.size());
    EXPECT_EQ("F", dialogs.fontRequests[0].title);
    EXPECT_TRUE(runner.titles().empty());  // no dialog was run
}

}  // namespace common_dialogs_test

// The print button of the chart screen and the printing of the chart's picture.
#include "print/ChartPrint.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>

#include "KXCommonLib/controls/CKXButton.h"
#include "Scr3002Form.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Surfaces.h"
#include "platform/ui/TemplateDialog.h"

namespace scr3002 {

ChartPrintResult PrintChartPicture(const QImage& picture, QPrinter& printer) {
    ChartPrintResult result;
    if (picture.isNull()) {
        return result;
    }
    printer.setDocName(QStringLiteral("チャート 印刷"));
    printer.setFromTo(0, 0);
    printer.setCopyCount(1);
    const int32_t k = PrintScale(printer.logicalDpiX());
    const PrintSize size =
        PrintedSize(picture.width(), picture.height(), k, printer.width(), printer.height());
    // The printer is given a read-only view of the picture's pixels: the chart window keeps a
    // painter open on its picture, and Qt copies an image that is being painted on in full each
    // time it is passed on (several times per print, 6 MB each for a 1,600 x 1,000 chart).
    const QImage pixels(picture.constBits(), picture.width(), picture.height(),
                        picture.bytesPerLine(), picture.format());
    QPainter painter;
    if (!painter.begin(&printer)) {
        return result;
    }
    painter.drawImage(QRect(0, 0, size.width, size.height), pixels);
    result.printed = painter.end();
    result.size = size;
    return result;
}

}  // namespace scr3002

void Scr3002Form::AddPrintButton(platform::ui::ControlFactory& factory) {
    factory.setCreator(kIdPrint, [this](QWidget* p, const platform::ui::DialogItem& item) {
        auto* button = new CKXButton(p);
        button->SetWindowText(item.text);
        QObject::connect(button, &QAbstractButton::clicked, this,
                         [this] { OnBnClickedButtonPrint(); });
        return static_cast<QWidget*>(button);
    });
}

void Scr3002Form::OnBnClickedButtonPrint() {
    platform::ui::PrintRequest request;
    request.title = "チャート 印刷";
    const std::optional<platform::ui::PrintAnswer> answer =
        platform::ui::CurrentCommonDialogs().choosePrinter(this, request);
    if (!answer || !answer->printer) {
        return;  // cancelled: nothing is printed
    }
    // The picture as the chart last finished it; a chart never painted is composed first.
    if (m_wndChart.ViewBuffer() == nullptr) {
        m_wndChart.PaintNow();
    }
    const platform::ui::MemorySurface* view = m_wndChart.ViewBuffer();
    m_lastPrint = view != nullptr ? scr3002::PrintChartPicture(view->image(), *answer->printer)
                                  : scr3002::ChartPrintResult{};
}

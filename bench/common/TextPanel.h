#pragma once
// A small window's picture painted by hand: for the references of the chart pointer benchmarks,
// which paint the texts a pointer move shows (value tips, data tip, data window, price tip) the
// way a bare program would: the panel filled, each line drawn with one QPainter::drawText call,
// the font and image made once.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <string>
#include <vector>

namespace kxbench {

class TextPanel {
public:
    TextPanel(int width, int height, int lineHeight)
        : image_(width, height, QImage::Format_RGB32), lineHeight_(lineHeight) {
        font_.setFamily(QStringLiteral("DejaVu Sans"));
        font_.setPointSize(9);
    }

    // Fills the panel and draws each pair as a line: the label at the left, the value at the
    // right (an empty label draws the value alone).
    void paint(const std::vector<std::pair<std::string, std::string>>& lines) {
        QPainter painter(&image_);
        painter.setFont(font_);
        painter.fillRect(image_.rect(), QColor(150, 255, 150));
        painter.setPen(Qt::black);
        int top = 1;
        for (const auto& [label, value] : lines) {
            const QRect row(2, top, image_.width() - 4, lineHeight_);
            if (!label.empty()) {
                painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter,
                                 QString::fromUtf8(label.data(), static_cast<int>(label.size())));
            }
            painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter,
                             QString::fromUtf8(value.data(), static_cast<int>(value.size())));
            top += lineHeight_;
        }
    }

    const QImage& image() const { return image_; }

private:
    QImage image_;
    QFont font_;
    int lineHeight_;
};

}  // namespace kxbench

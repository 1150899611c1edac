#pragma once
// A small window's picture painted by hand: for the references of the chart pointer benchmarks,
// which paint the texts a pointer move shows (value tips, data tip, data window, price tip) the
// way a bare program would: the panel filled, each line drawn with one QPainter::drawText call,
// the font and image made once. A panel whose labels stay the same can instead paint them once
// onto a kept background (keepLabels) and then, per paint, copy that background in and draw only
// the values (paintValues): the cheapest honest way to show a changing tip.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstring>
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

    // Fills the kept background and draws each label at the left of its line, once.
    void keepLabels(const std::vector<std::string>& labels) {
        background_ = QImage(image_.size(), image_.format());
        QPainter painter(&background_);
        painter.setFont(font_);
        painter.fillRect(background_.rect(), QColor(150, 255, 150));
        painter.setPen(Qt::black);
        int top = 1;
        for (const std::string& label : labels) {
            if (!label.empty()) {
                painter.drawText(QRect(2, top, background_.width() - 4, lineHeight_),
                                 Qt::AlignLeft | Qt::AlignVCenter,
                                 QString::fromUtf8(label.data(), static_cast<int>(label.size())));
            }
            top += lineHeight_;
        }
    }

    // Copies the kept background (keepLabels) into the panel and draws each value at the right
    // of its line.
    void paintValues(const std::vector<std::string>& values) {
        std::memcpy(image_.bits(), background_.constBits(),
                    static_cast<std::size_t>(image_.sizeInBytes()));
        QPainter painter(&image_);
        painter.setFont(font_);
        painter.setPen(Qt::black);
        int top = 1;
        for (const std::string& value : values) {
            painter.drawText(QRect(2, top, image_.width() - 4, lineHeight_),
                             Qt::AlignRight | Qt::AlignVCenter,
                             QString::fromUtf8(value.data(), static_cast<int>(value.size())));
            top += lineHeight_;
        }
    }

    const QImage& image() const { return image_; }

private:
    QImage image_;
    QImage background_;  // keepLabels
    QFont font_;
    int lineHeight_;
};

}  // namespace kxbench

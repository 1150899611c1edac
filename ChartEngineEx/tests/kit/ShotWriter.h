#pragma once
// Pictures of what a chart test drew, for a person to look at: when the environment variable
// KX_CHART_SHOTS names a folder, each shot is saved there as <name>.png; otherwise nothing is
// written. The folder is made when missing.

#include <QImage>
#include <QWidget>
#include <string>

namespace charttest {

// The folder KX_CHART_SHOTS names; empty when shots are not wanted.
std::string ShotFolder();

// Saves the widget as it paints now (QWidget::grab) or the image; the path written, or empty
// when shots are not wanted or the file could not be written.
std::string SaveShot(QWidget& widget, const std::string& name);
std::string SaveShot(const QImage& image, const std::string& name);

}  // namespace charttest

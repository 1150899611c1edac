#pragma once
// The bar along the top of the main window that hosts the toolbar form: the form fills the bar
// and follows its size; the bar itself shows the form's background colour (theme colour 12)
// wherever the form does not cover it.
//
// UI thread only.

#include <QWidget>
#include <functional>

class CDialogBarExt : public QWidget {
public:
    // The theme colour of the bar's background.
    static constexpr int32_t kBackgroundColorIndex = 12;

    explicit CDialogBarExt(QWidget* parent = nullptr);

    // Makes the hosted form with the bar as its parent, makes the bar as tall as the form and
    // shows the form over the whole bar; a null
    // result leaves the bar empty. False then.
    bool Create(const std::function<QWidget*(QWidget* parent)>& makeForm);
    QWidget* GetForm() const { return m_pForm; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_pForm = nullptr;
};

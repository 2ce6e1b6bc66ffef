// The panel of the Options dock: the detection options on the Detect page,
// the sorting options on the Sort page, neither on any other page.
#pragma once

#include <QWidget>

namespace Ui {
class OptionsSlider;
}
class OptionsDetectFrame;
class OptionsSortFrame;

class OptionsSlider : public QWidget
{
    Q_OBJECT
public:
    explicit OptionsSlider(QWidget *parent = nullptr);
    ~OptionsSlider() override;

    // Shows the panel of the wizard page (0 Detect, 1 Sort, none for others),
    // then shows, activates and raises the slider itself.
    void showPage(int page);

    OptionsDetectFrame *detectFrame() const { return m_detect; }
    OptionsSortFrame *sortFrame() const { return m_sort; }

private:
    Ui::OptionsSlider *ui;
    OptionsDetectFrame *m_detect;
    OptionsSortFrame *m_sort;
};

// The branded push button: a rounded rectangle filled with a vertical
// two-colour gradient that follows the button's state, a centred black caption
// and an optional image.
//
// The hover look is decided at paint time from the cursor position, so a
// button that is not repainted keeps its last look when the cursor leaves.
// A button that is not checkable never shows the checked colours; after
// useCheckedColors() it shows the accent look in every state.
#pragma once

#include <QColor>
#include <QImage>
#include <QPushButton>

class QuarnvaleButton : public QPushButton
{
    Q_OBJECT
public:
    explicit QuarnvaleButton(QWidget *parent = nullptr, const QString &text = QString());

    // Loads the image at the path (a resource path as a rule), replacing any
    // earlier one; a path that does not load leaves the button without image.
    void setImage(const QString &path);
    // Reserves the image's size (plus 4 pixels of width) as the size hint.
    // Call it right after setImage(); without an image it changes nothing.
    void updateImageSize();
    // Gives the unchecked states the accent colours of the checked ones.
    void useCheckedColors();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_topColor;
    QColor m_bottomColor;
    QColor m_hoverTopColor;
    QColor m_hoverBottomColor;
    QColor m_checkedTopColor;
    QColor m_checkedBottomColor;
    QColor m_checkedHoverTopColor;
    QColor m_checkedHoverBottomColor;
    QColor m_disabledColor;
    QImage m_image;
    int m_reservedWidth = 0;  // 0: the hint keeps the current width
    int m_reservedHeight = 22;
};

// The widget of a unit-menu entry: a flat button painted in the entry's colour,
// so that a unit menu reads as a column of colour swatches with captions.
#pragma once

#include <QColor>
#include <QPushButton>

class MenuPushButton : public QPushButton
{
    Q_OBJECT
public:
    MenuPushButton(const QString &caption, const QColor &colour, QWidget *parent);

    QColor colour() const { return m_base; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_base;
    QColor m_dark;
    QColor m_light;
    QColor m_hoverBase;
};

// One toggle of a unit selection row: a small checkable button in its unit's
// colour, struck out while unchecked. In a row that lists all units, a right
// press opens the unit's context menu.
#pragma once

#include <QColor>
#include <QPushButton>

class UnitCheckBox : public QPushButton
{
    Q_OBJECT
public:
    UnitCheckBox(QWidget *parent, int unit, const QColor &colour);

    int unit() const { return m_unit; }
    void setUnit(int unit) { m_unit = unit; }
    QColor colour() const { return m_base; }
    void setColor(const QColor &colour);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_unit;
    QColor m_light;
    QColor m_base;
    QColor m_hover;
};

// A compact slider that picks one of a few options: a row of equal cells, one
// per option, and a handle one cell wide that snaps onto the chosen cell.
//
// The slider value is the x position in pixels of the handle's left edge;
// option i lies at i x cellWidth. Options can be disabled one by one; the
// mouse cannot choose a disabled option. A slider without cells (count or
// cell width 0) draws its frame only and ignores the mouse.
#pragma once

#include <QList>
#include <QRect>
#include <QSlider>
#include <QStringList>

class MultipleChoiceSlider : public QSlider
{
    Q_OBJECT
public:
    explicit MultipleChoiceSlider(QWidget *parent = nullptr);

    void setCells(int count, int cellWidth, int height);
    void setOptionEnabled(int index, bool enabled);
    bool isOptionEnabled(int index) const;
    // Ignored while the user holds the handle.
    void setCurrentIndex(int index);

    int count() const { return m_count; }
    int cellWidth() const { return m_cellWidth; }
    // The option whose cell holds the pixel x; -1 outside the cells.
    int cellAt(int x) const;
    // The option under the handle's left edge; -1 when the value lies past the last cell.
    int indexOfValue(int value) const;
    // Where a drag released with the handle's left edge at x snaps to, or -1
    // when the nearer cell's option is disabled.
    int snapIndex(int x) const;
    // The option a click at x selects: the first enabled option whose cell
    // ends beyond x; -1 when none does.
    int clickIndex(int x) const;

protected:
    void setToolTips(const QStringList &toolTips) { m_toolTips = toolTips; }
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool hasCells() const { return m_count > 0 && m_cellWidth > 0; }

private:
    int m_cellWidth = 0;
    int m_count = 0;
    int m_height = 0;
    int m_totalWidth = 0;
    int m_lastIndex = -1;
    QList<bool> m_optionEnabled;
    QStringList m_toolTips;
    int m_dragOffset = -1;
    QRect m_handleRect;
};

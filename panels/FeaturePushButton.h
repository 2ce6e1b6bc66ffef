// One cell of the clustering-tendency matrix: a checkable button for a pair
// of features (row, col), painted in a grey level that shows the pair's
// clustering tendency (darker is higher) and framed in the accent colour
// while checked. The cell of row 0 is a spacer that paints nothing.
#pragma once

#include <QColor>
#include <QPushButton>

class FeaturePushButton : public QPushButton
{
    Q_OBJECT
public:
    FeaturePushButton(QWidget *parent, int row, int col, const QColor &color);

    // The grey of a tendency: 1 - tendency, with values below one half
    // pulled a fifth of the way towards it. A tendency outside 0..1 is
    // clamped and NaN counts as 0, so the grey is always a valid colour.
    static double tendencyGrey(double tendency);

    void setColor(const QColor &color);
    int row() const { return m_row; }
    int col() const { return m_col; }
    QColor baseColor() const { return m_baseColor; }

signals:
    void triggered(bool checked, int row, int col);

public slots:
    void slotTriggered(bool checked);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_row;
    int m_col;
    QColor m_baseColor;
    QColor m_baseDarkColor;
    QColor m_hoverColor;
    QColor m_hoverDarkColor;
};

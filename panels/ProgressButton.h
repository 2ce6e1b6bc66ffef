// A push button that the channel table puts into a cell to show the progress
// of one channel's background job: the import behind the channel's name, or
// the detection with a cancel icon at its right end.
//
// The button draws only what it is told; the table feeds it from the channel
// model's progress signals. A click on the cancel icon of a cancellable button
// emits cancelProgress with the button's channel; a click elsewhere does
// nothing. GUI thread only.
#pragma once

#include <QColor>
#include <QImage>
#include <QPushButton>
#include <QRectF>

class ProgressButton : public QPushButton
{
    Q_OBJECT
public:
    ProgressButton(QWidget *parent, int channel, const QString &text, bool cancellable);

    // percent 0 to 100 (clamped); leaves the waiting look.
    void setProgress(int percent);
    void setWaiting(bool waiting);

    int channel() const { return m_channel; }
    int progress() const { return m_percent; }
    bool isWaiting() const { return m_waiting; }
    bool isCancellable() const { return m_cancellable; }

    // The geometry of a cancellable button of the given size, in button pixels.
    static QRectF cancelIconRect(const QSizeF &size);
    static QRectF barRect(const QSizeF &size);

    QSize sizeHint() const override;

signals:
    void cancelProgress(int channel);

public slots:
    void slotCancel(bool checked);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool cursorOnIcon() const;

    QColor m_barColor;
    int m_percent = 0;
    const int m_channel;
    const bool m_cancellable;
    bool m_waiting = false;
    QImage m_cancelImage;
    QImage m_cancelHoverImage;
    QString m_caption;
};

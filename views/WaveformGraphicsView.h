// The waveform overlay of the Sort page: the spike waveforms of the current
// channel's spike slice laid over each other (x the sample index within a
// waveform, y minus the sample value), each unit's mean as a white dashed
// line, and the edit lines (line cuts) of manual sorting.
//
// Edit Mode (column 47) decides what the mouse and keys do: in "Select" a
// click picks the nearest waveform and a drag selects the waveforms a cut
// line crosses, digit keys give the selection a unit; in "Lines" a drag draws
// an edit line or moves one's end point, the unassigned lines select the
// waveforms that cut all of them, a digit gives those lines a unit and sorts
// the channel again by its lines, Backspace or Delete removes selected lines.
//
// Contracts:
// - A selection changes the Features value in place and is announced once,
//   on the release that ends the gesture (channel event 27).
// - Unit edits leave through a UnitAssignment made for the one edit; its
//   signals reach the spike dispatcher queued.
// - The model's signals are taken queued and only for the channel shown;
//   repaints are coalesced by the viewport and the waveforms are copied from
//   cached layers (waveformGraphicsItems).
// - Zooming writes nothing into the model.
// GUI thread only.
#pragma once

#include "views/BaseGraphicsView.h"

#include <QList>
#include <QStringList>

class QGraphicsLineItem;
class UnitGraphicsItem;
class segmentGraphicsItem;
class waveformGraphicsItems;

class WaveformGraphicsView : public BaseGraphicsView
{
    Q_OBJECT
public:
    explicit WaveformGraphicsView(QWidget *parent = nullptr);
    ~WaveformGraphicsView() override;

    // The half height of the scene for a slice whose samples span [lo, hi]:
    // the larger magnitude plus 10 %, at least 1; 100 when the slice holds no
    // sample (lo > hi).
    static int sceneHalfHeight(int lo, int hi);

    // Edit lines.
    segmentGraphicsItem *createSegment(const QLineF &line, int unit);
    void removeAllSegments();
    void dropUnassignedSegments();
    void deselectSegments();
    // Writes the lines on display into the shown channel: unassigned ones
    // into Edit Lines, the others into their unit's lines (lines of a unit
    // that no longer exists are dropped). No model signal.
    void storeLines();
    // Rebuilds the lines on display from the shown channel.
    void loadLines();
    // The selection becomes the waveforms that cut every unassigned line.
    void selectFromLines();

    // The record nearest to scene point p within about ten pixels, or -1.
    int pickWaveform(const QPointF &p) const;

    int shownChannel() const { return m_shownChannel; }
    waveformGraphicsItems *waveformItem() const { return m_waveformItem; }
    const QList<UnitGraphicsItem *> &unitItems() const { return m_unitItems; }
    const QList<segmentGraphicsItem *> &segments() const { return m_segments; }
    QGraphicsLineItem *cutLine() const { return m_cutLine; }
    bool linesDirty() const { return m_linesDirty; }

public slots:
    void slotChannelChanged(int channel);
    void slotUnitsChanged(int channel);
    void slotFeaturesChanged(int channel);
    void slotVisibleUnitsChanged(int channel, QStringList visibleUnits);
    void slotSelectionChanged(int channel);
    void slotWaveformEditModeChanged(int channel);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;
    void viewRectChanged(const QRectF &visible) override;

private:
    int editMode() const;
    void updateSceneRect();
    void openEditMenu(int mode);
    void pressSelect(const QPointF &p, Qt::KeyboardModifiers modifiers);
    void moveSelect(const QPointF &p, Qt::KeyboardModifiers modifiers);
    void pressLines(const QPoint &viewPos, const QPointF &p);
    void releaseLines();
    void editLineKey(QKeyEvent *event);
    void removeSegment(segmentGraphicsItem *segment);

    QList<UnitGraphicsItem *> m_unitItems;
    waveformGraphicsItems *m_waveformItem;
    QList<segmentGraphicsItem *> m_segments;
    segmentGraphicsItem *m_currentSegment = nullptr;
    QGraphicsLineItem *m_cutLine; // owned by the view, in the scene only during a cut
    bool m_linesDirty = false;
    bool m_mousePressed = false;
    int m_pressMode = 0; // the Edit Mode at the press, so a gesture ends as it began
    int m_shownChannel;
    QSizeF m_tenPixels{-1.0, -1.0};
};

// Ties the spin boxes that show one channel-model column in different units
// (a threshold as ADC counts, microvolts and % ADC; a duration as
// microseconds and samples) into one bound editor.
//
// currentSelection is the value in model units as C-locale text, or the empty
// text for blank. Each box converts it into its own scale; an edit of any box
// updates the others and commits the value in model units, at once or, for a
// deferred group, when editing finishes. The group does not own the boxes.
//
// The stored value is the reference: a click into a box, a focus change or a
// range change never writes (a round trip through microvolts or percent could
// lower a threshold by one count). A blank group commits only after the user
// changed a box. Range changes are given in model units and converted per box.
// A value the group shows never lies outside its boxes' ranges: a stored value
// past the range widens it, so that no box clamps the value the model holds.
#pragma once

#include <QObject>
#include <QString>
#include <QVector>
#include <QWidget>

class ColumnBinder;
class QAbstractSpinBox;

// How one box of a SpinBoxGroup shows the model value.
struct SpinBoxScale
{
    enum Kind { ScaleRaw = 0, ScaleFactor = 1, ScaleSamples = 2, ScalePercent = 3 };

    int kind = ScaleRaw;
    // ScaleFactor and ScaleSamples: display per model unit; ScalePercent: the
    // model value shown as 100 percent.
    double factor = 1.0;
    // ScaleSamples: the column of the channel's sample rate.
    int sampleRateColumn = -1;
    int decimals = 0;

    // The displayed value of a model value; false (and 0) when the scale has
    // no defined value (a factor of 0).
    bool toDisplay(double model, double sampleRate, double *display) const;
    // The model value of a displayed value; false when the scale cannot be
    // inverted (a factor or sample rate of 0), which must never be committed.
    bool toModel(double display, double sampleRate, double *model) const;
};

class SpinBoxGroup : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString currentSelection READ currentSelection WRITE setCurrentSelection NOTIFY selectionChanged USER true)
public:
    // Binds the group to the column at once.
    SpinBoxGroup(QWidget *parent, int column);

    // Adds a QSpinBox or QDoubleSpinBox (other boxes are ignored).
    void addSpinBox(QAbstractSpinBox *box, int kind, double factor = 1.0, int sampleRateColumn = -1);
    void setDeferredCommit(bool deferred) { m_deferred = deferred; }
    void setBoxesEnabled(bool enabled);
    // Limits every box to the range, given in model units, converted to the
    // box's scale; set with the boxes' signals blocked, it commits nothing.
    // Every value shown from then on (the stored value, or the last value
    // brought back into a blank group) widens the range to take it in, until
    // the range is set again; it never narrows while the user edits.
    void setModelRange(double minimum, double maximum);

    QString currentSelection() const { return m_selection; }
    void setCurrentSelection(const QString &text);
    ColumnBinder *binder() const { return m_binder; }

signals:
    void selectionChanged(QString text);
    // Whenever a box finishes editing, with currentSelection.
    void editingFinished(QString text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry
    {
        QAbstractSpinBox *box;
        SpinBoxScale scale;
        // The box's value as last shown or read, C-locale text.
        QString text;
    };

    double sampleRate(const SpinBoxScale &scale) const;
    QString boxText(const Entry &entry) const;
    // Shows the model text in every box but the one skipped.
    void showModelText(const QString &modelText, QAbstractSpinBox *skip);
    void setBoxValue(Entry &entry, double display);
    void takeBoxValue(QAbstractSpinBox *box);
    // Widens the range to take in the model text and gives it to the boxes
    // when it grew, or in any case when apply is set.
    void takeIntoRange(const QString &modelText, bool apply);
    void onEditingFinished();
    // The model text of the reference: the raw box, else the first box.
    QString referenceText() const;

    QVector<Entry> m_entries;
    QString m_selection;
    bool m_deferred = false;
    // The user changed a box since the group went blank or last committed.
    bool m_edited = false;
    // The boxes' range in model units; the boxes keep their own ranges until
    // setModelRange is first called.
    bool m_hasRange = false;
    double m_rangeMinimum = 0;
    double m_rangeMaximum = 0;
    ColumnBinder *m_binder = nullptr;
};

// The dialog that asks to which channels a parameter file is applied: all of
// them, or those of a range text such as "1-5, 17, 19-21". The caller reads
// selection and channels() after exec().
//
// Channel numbers count from 1 (model row r is channel r + 1). The range is
// read against the channels the channel model holds when the dialog is
// accepted: numbers of channels that do not exist are dropped, and a range
// is walked only over existing channels, so its list never grows past the
// recording whatever its bounds. A range that names no existing channel
// loads nothing (selection 2), rather than falling back to every channel.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

namespace Ui {
class LoadParametersDialog;
}

class LoadParametersDialog : public QDialog
{
    Q_OBJECT
public:
    enum Selection { All = 0, Range = 1, NoChoice = 2 };

    explicit LoadParametersDialog(QWidget *parent = nullptr);
    ~LoadParametersDialog() override;

    // The channel numbers of rangeText in text order, repeats kept; empty
    // for an empty text.
    QList<int> channels() const;
    // The same for a recording of channelCount channels.
    static QList<int> channelsOf(const QString &text, int channelCount);

    // 0 all channels, 1 the channels of the range, 2 no choice; changes only
    // when the dialog is accepted.
    int selection = NoChoice;
    // The range text as typed, taken when the dialog is accepted; emptied
    // when "All" is chosen.
    QString rangeText;

public slots:
    void slotEnableRangeInput(bool enable);
    void slotGetSelections();

private:
    Ui::LoadParametersDialog *ui;
};

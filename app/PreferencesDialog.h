// The dialog that edits six preferences of ConfigModel: the display limits
// for continuous samples and spikes, the three choices about channel files
// and the previous analysis session, and the update check at start-up.
//
// Its editors are mapped onto the model's row 0 with manual submission:
// nothing reaches the model before Ok, and Ok writes all six values, changed
// or not. The caller sets continuousDataAvailable before exec(); without
// continuous data the samples limit is hidden but still written back.
#pragma once

#include <QDialog>

class QDataWidgetMapper;

namespace Ui {
class PreferencesDialog;
}

class PreferencesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PreferencesDialog(QWidget *parent = nullptr);
    ~PreferencesDialog() override;

    bool continuousDataAvailable = true;

public slots:
    void slotAccept();
    void slotToggleCheckBoxDeleteFiles(int state);
    void slotToggleCheckBoxContinuePrevSession(int state);
    void slotToggleCheckBoxAskPrevSession(int state);

protected:
    void showEvent(QShowEvent *event) override;

private:
    Ui::PreferencesDialog *ui;
    QDataWidgetMapper *m_mapper;
};

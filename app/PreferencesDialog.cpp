/*
 * Edits the stored preferences through a QDataWidgetMapper over row 0 of ConfigModel's instance.
 * Because submission is manual, edits reach the model only on Ok, and Cancel discards them. Three
 * check boxes are linked: deleting channel files turns off and disables both session boxes, and
 * checking "continue" or "ask" clears the other. The caller sets continuousDataAvailable before
 * exec(), because it is read when the dialog is shown.
 */
#include "app/PreferencesDialog.h"
#include "ui_PreferencesDialog.h"

#include "model/ConfigModel.h"

#include <QDataWidgetMapper>

PreferencesDialog::PreferencesDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::PreferencesDialog)
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Both slots run on the same signal in connection order. accept only ends the event loop, so
    // submit still runs before exec() returns.
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &PreferencesDialog::slotAccept);

    m_mapper = new QDataWidgetMapper(this);
    // Horizontal orientation makes each mapped ConfigModel section a column, and toFirst loads row
    // 0.
    m_mapper->setOrientation(Qt::Horizontal);
    m_mapper->setModel(ConfigModel::instance());
    m_mapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    m_mapper->addMapping(ui->spinBoxNSamples, ConfigModel::NumberSamplesToDisplay);
    m_mapper->addMapping(ui->spinBoxNWaveforms, ConfigModel::NumberSpikesToDisplay);
    m_mapper->addMapping(ui->checkBoxDeleteFiles, ConfigModel::DeletionOfChannelFiles);
    m_mapper->addMapping(ui->checkBoxAskPrevSession, ConfigModel::AskContinuePrevEditingSession);
    m_mapper->addMapping(ui->checkBoxContinuePrevSession, ConfigModel::ContinuePrevEditingSession);
    m_mapper->addMapping(ui->checkBoxUpdatesOnStartup, ConfigModel::UpdatesOnStartup);
    m_mapper->toFirst();

    // Connected after loading, so that the stored values are shown as they
    // are, however they combine.
    connect(ui->checkBoxDeleteFiles, &QCheckBox::stateChanged, this,
            &PreferencesDialog::slotToggleCheckBoxDeleteFiles);
    connect(ui->checkBoxContinuePrevSession, &QCheckBox::stateChanged, this,
            &PreferencesDialog::slotToggleCheckBoxContinuePrevSession);
    connect(ui->checkBoxAskPrevSession, &QCheckBox::stateChanged, this,
            &PreferencesDialog::slotToggleCheckBoxAskPrevSession);
}

PreferencesDialog::~PreferencesDialog()
{
    delete ui;
}

void PreferencesDialog::showEvent(QShowEvent *event)
{
    // The spin box stays mapped while hidden, so Ok submits its loaded value unchanged.
    ui->spinBoxNSamples->setVisible(continuousDataAvailable);
    ui->labelContinuousSamples->setVisible(continuousDataAvailable);
    QDialog::showEvent(event);
}

void PreferencesDialog::slotAccept()
{
    m_mapper->submit();
}

void PreferencesDialog::slotToggleCheckBoxDeleteFiles(int state)
{
    // Qt::PartiallyChecked takes neither branch. Setting "ask" to checked also fires its own
    // handler, which clears "continue" again.
    if (state == Qt::Unchecked) {
        ui->checkBoxContinuePrevSession->setEnabled(true);
        ui->checkBoxAskPrevSession->setEnabled(true);
        ui->checkBoxContinuePrevSession->setChecked(false);
        ui->checkBoxAskPrevSession->setChecked(true);
    } else if (state == Qt::Checked) {
        // The boxes are unchecked before being disabled, so the disabled state always shows both
        // off.
        ui->checkBoxContinuePrevSession->setChecked(false);
        ui->checkBoxAskPrevSession->setChecked(false);
        ui->checkBoxContinuePrevSession->setEnabled(false);
        ui->checkBoxAskPrevSession->setEnabled(false);
    }
}

void PreferencesDialog::slotToggleCheckBoxContinuePrevSession(int state)
{
    // Unchecking "continue" leaves "ask" as it is, so both can end up off.
    if (state == Qt::Checked)
        ui->checkBoxAskPrevSession->setChecked(false);
}

void PreferencesDialog::slotToggleCheckBoxAskPrevSession(int state)
{
    if (state == Qt::Checked)
        ui->checkBoxContinuePrevSession->setChecked(false);
}

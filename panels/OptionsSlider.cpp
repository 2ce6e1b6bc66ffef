#include "panels/OptionsSlider.h"

#include "model/ChannelColumn.h"
#include "panels/OptionsDetectFrame.h"
#include "panels/OptionsSortFrame.h"
#include "ui_OptionsSlider.h"

OptionsSlider::OptionsSlider(QWidget *parent) : QWidget(parent), ui(new Ui::OptionsSlider)
{
    ui->setupUi(this);
    m_sort = new OptionsSortFrame;
    m_detect = new OptionsDetectFrame;
    // The sorting panel has a fixed height; without the top alignment the
    // layout would centre it in a taller dock and leave a gap above it.
    ui->verticalLayout->addWidget(m_detect, 0, Qt::AlignTop);
    ui->verticalLayout->addWidget(m_sort, 0, Qt::AlignTop);
}

OptionsSlider::~OptionsSlider()
{
    delete ui;
}

void OptionsSlider::showPage(int page)
{
    m_detect->hide();
    m_sort->hide();
    hide();
    if (page == PageDetect)
        m_detect->show();
    else if (page == PageSort)
        m_sort->show();
    show();
    activateWindow();
    raise();
}

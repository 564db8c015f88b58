#include "ui/frame/port_combo_box.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

CPortComboBox::CPortComboBox(QWidget* parent) : QComboBox(parent)
{
    SetColours(m_bkColor, m_textColor);
}

void CPortComboBox::SetColours(const QColor& background, const QColor& text)
{
    m_bkColor = background;
    m_textColor = text;
    QPalette palette = view()->palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Text, text);
    view()->setPalette(palette);
    update();
}

void CPortComboBox::showPopup()
{
    if (m_onDropDown)
        m_onDropDown();
    QComboBox::showPopup();
}

// The field is painted flat in the port colour: widget styles shade or ignore a combo box's palette.
void CPortComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field = rect();
    painter.fillRect(field, m_bkColor);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(field.adjusted(0, 0, -1, -1));

    const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    QStyleOption arrowOption;
    arrowOption.initFrom(this);
    arrowOption.rect = arrow;
    arrowOption.palette.setColor(QPalette::ButtonText, m_textColor);
    arrowOption.palette.setColor(QPalette::WindowText, m_textColor);
    painter.drawPrimitive(QStyle::PE_IndicatorArrowDown, arrowOption);

    const QRect text = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    painter.setPen(m_textColor);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, currentText());
    // The focus as a ring inside the border, in the colour the style rings the baud box with: a
    // style's own focus mark over the field is faint on these colours, and would shade the colour
    // that says the port's state.
    if (hasFocus()) {
        painter.setPen(palette().color(QPalette::Highlight));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(field.adjusted(1, 1, -2, -2));
        painter.drawRect(field.adjusted(2, 2, -3, -3));
    }
}

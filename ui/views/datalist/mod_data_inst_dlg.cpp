/*
 * Modal dialog in which the user picks one of the data instance fields a message offers and types
 * its new value. The field list fills from the offered fields with the first one selected, and
 * choosing another shows that field's current value in the read-only edit. accept checks the typed
 * value against the selected field's maximum and refuses anything outside it with a prompt. The
 * view reads SelectedField, CurrentValue and NewValue after an accepted run.
 */
#include "ui/views/datalist/mod_data_inst_dlg.h"

#include "ui/common/caption.h"
#include "ui/common/integer_entry.h"
#include "ui/common/prompts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QVBoxLayout>

#include <algorithm>

using ui::datalist::InstanceField;

namespace {

QLineEdit* ValueEdit(QWidget* parent)
{
    // The validator lets only digits in, an empty text included, so no sign can be typed.
    auto* edit = new QLineEdit(parent);
    edit->setAlignment(Qt::AlignCenter);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

// The integer of an edit's text, as the framework's exchange reads it; nothing for other text.
std::optional<int> IntegerOf(const QString& text)
{
    bool ok = false;
    // Leading and trailing spaces are dropped; an empty text, or one too long for int, gives
    // nothing.
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The style draws a list's focus only once the keyboard has moved the focus in the window: given it
// by a click, or as the dialog opens, the list would hide that the arrow keys now change it.
class FieldListBox final : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // The keyboard-focus state is forced whenever the list has focus, however the focus came.
        if (hasFocus())
            option.state |= QStyle::State_KeyboardFocusChange;
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

// Digits only reach the edits: a run of them too long for an int is above every field's maximum.
bool IsDigitRun(const QString& text)
{
    // Example: "99999999999" fails toInt but is a digit run, so accept asks for the range rather
    // than for an integer.
    const QString trimmed = text.trimmed();
    return !trimmed.isEmpty() && std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isDigit(); });
}

}  // namespace

CModDataInstDlg::CModDataInstDlg(const N2KMsg_s& message, const ui::datalist::DataInstancePGN_s& row,
                                 ui::Prompts& prompts, QWidget* parent)
    : QDialog(parent),
      m_message(message),
      m_fields(ui::datalist::OfferedInstanceFields(message, row)),
      m_prompts(prompts)
{
    setWindowTitle(ui::ProgramCaption());
    setModal(true);

    auto* title = new QLabel(QStringLiteral("Modify Data Instance in"), this);
    title->setAlignment(Qt::AlignCenter);
    auto* pgn = new QLabel(QString::asprintf("PGN: %i", static_cast<int>(message.pgn)), this);
    pgn->setAlignment(Qt::AlignCenter);
    auto* address = new QLabel(QString::asprintf("Add: %i", static_cast<int>(message.source)), this);
    address->setAlignment(Qt::AlignCenter);

    auto* group = new QGroupBox(this);
    m_fieldList = new FieldListBox(group);
    m_currentEdit = ValueEdit(group);
    m_currentEdit->setReadOnly(true);
    m_newEdit = ValueEdit(group);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Field No."), group), 0, 0, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("Instance"), group), 0, 1, Qt::AlignCenter);
    grid->addWidget(m_fieldList, 1, 0);
    grid->addWidget(m_currentEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("to"), group), 1, 2, Qt::AlignCenter);
    grid->addWidget(m_newEdit, 1, 3);

    m_modify = new QPushButton(QStringLiteral("Modify"), this);
    m_modify->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_modify);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(pgn);
    layout->addWidget(address);
    layout->addWidget(group);
    layout->addLayout(buttons);

    // Each item carries its field number as data, which OnFieldSelChange reads back.
    for (const InstanceField& field : m_fields)
        m_fieldList->addItem(QString::asprintf("%i", field.fieldNumber), field.fieldNumber);
    // With no field offered, the selected field and current value keep their initial values.
    if (!m_fields.empty()) {
        m_fieldList->setCurrentIndex(0);
        m_selectedField = m_fields.front().fieldNumber;
        m_currentValue = m_fields.front().value;
    }
    m_currentEdit->setText(QString::asprintf("%i", m_currentValue));
    m_newEdit->setText(QString::asprintf("%i", m_newValue));
    // What is typed as the dialog opens is the new value, and Enter sends it.
    m_newEdit->setFocus();
    m_newEdit->selectAll();

    // activated fires only on the user's choice, so the setCurrentIndex above does not reach the
    // handler.
    connect(m_fieldList, &QComboBox::activated, this, [this](int index) { OnFieldSelChange(index); });
    connect(m_modify, &QPushButton::clicked, this, &CModDataInstDlg::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CModDataInstDlg::reject);
}

// Looks the selected number up among the offered fields; null when none has it.
const InstanceField* CModDataInstDlg::SelectedFieldInfo() const
{
    const auto found = std::find_if(m_fields.begin(), m_fields.end(),
                                    [this](const InstanceField& f) { return f.fieldNumber == m_selectedField; });
    return found == m_fields.end() ? nullptr : &*found;
}

// Reads both edits; a text that is not an integer keeps its value's old number.
bool CModDataInstDlg::UpdateData()
{
    const auto current = IntegerOf(m_currentEdit->text());
    const auto next = IntegerOf(m_newEdit->text());
    if (current)
        m_currentValue = *current;
    if (next)
        m_newValue = *next;
    return current && next;
}

void CModDataInstDlg::OnFieldSelChange(int index)
{
    // The edits are read first, so a new value typed before the change is kept. m_currentValue
    // takes the newly shown value at the next read.
    UpdateData();
    m_selectedField = static_cast<uint8_t>(m_fieldList->itemData(index).toInt());
    if (const InstanceField* field = SelectedFieldInfo())
        m_currentEdit->setText(QString::asprintf("%i", field->value));
}

int CModDataInstDlg::Maximum() const
{
    const InstanceField* field = SelectedFieldInfo();
    // Without a selected field the limit is 255.
    return field != nullptr ? field->maximum : 255;
}

void CModDataInstDlg::Refuse(const QString& text)
{
    m_prompts.Message(text, ui::ProgramCaption());
    // After the prompt, the new value is selected again for retyping.
    m_newEdit->setFocus();
    m_newEdit->selectAll();
}

void CModDataInstDlg::accept()
{
    const bool integers = UpdateData();
    const int maximum = Maximum();
    // Text that is not all digits asks for an integer. An integer outside 0 to the maximum, or a
    // digit run too long for int, asks for the range.
    if (!integers && !IsDigitRun(m_newEdit->text())) {
        Refuse(ui::EnterIntegerText());
        return;
    }
    if (!integers || m_newValue < 0 || m_newValue > maximum) {
        Refuse(ui::EnterIntegerInRangeText(maximum));
        return;
    }
    QDialog::accept();
}

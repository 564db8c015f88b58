// CModDataInstDlg: the Modify Data Instance dialog. It shows the chosen message's PGN and source,
// offers the message's instance fields, shows the chosen field's current value and takes the new
// one, digits only. It opens with the keyboard in the new value, its text selected; the field list
// shows when it has the focus, however the focus came there. "Modify" with a new value that is not
// an integer says "Enter an integer.", and with one the field cannot hold (above 255 for a whole
// byte, above 15 for the four-bit fluid instance) says "Enter an integer between 0 and 255." (or
// 15); either way the dialog stays open with the value selected for the user to type anew.
#pragma once

#include "ui/views/datalist/data_instance.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace ui {
class Prompts;
}

class CModDataInstDlg final : public QDialog {
public:
    CModDataInstDlg(const N2KMsg_s& message, const ui::datalist::DataInstancePGN_s& row, ui::Prompts& prompts,
                    QWidget* parent = nullptr);

    // After "Modify": the field and the two values as the dialog exchanged them last.
    uint8_t SelectedField() const { return m_selectedField; }
    int CurrentValue() const { return m_currentValue; }
    int NewValue() const { return m_newValue; }

    QComboBox& FieldList() const { return *m_fieldList; }
    QLineEdit& CurrentValueEdit() const { return *m_currentEdit; }
    QLineEdit& NewValueEdit() const { return *m_newEdit; }
    QPushButton& ModifyButton() const { return *m_modify; }
    QPushButton& CancelButton() const { return *m_cancel; }

    void accept() override;

private:
    void OnFieldSelChange(int index);
    const ui::datalist::InstanceField* SelectedFieldInfo() const;
    bool UpdateData();
    // The most the selected field holds.
    int Maximum() const;
    // Says the text and gives the new value's edit the focus with its text selected.
    void Refuse(const QString& text);

    N2KMsg_s m_message;
    std::vector<ui::datalist::InstanceField> m_fields;
    ui::Prompts& m_prompts;
    uint8_t m_selectedField = 0;
    int m_currentValue = 0;
    int m_newValue = 0;
    QComboBox* m_fieldList;
    QLineEdit* m_currentEdit;
    QLineEdit* m_newEdit;
    QPushButton* m_modify;
    QPushButton* m_cancel;
};

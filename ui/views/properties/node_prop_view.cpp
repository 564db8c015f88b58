/*
 * Builds the property tab's list over its model and keeps it in step with the connection's shown
 * device: a selection change and each one-second tick of the timer both go through Display, which
 * reloads every row from the bus model, while a closed port goes through ClearValues. A click or
 * an edit key reaches OpenEditor, which places a single CEditCtrl over the value cell. Enter in it
 * comes back to OnEditorEnter, which either refuses an instance above its limit or closes the
 * editor and passes the text to SubmitEdit, where RequestsForEdit turns it into commands queued on
 * the document. The view counts itself among the selection's device views from its initial update
 * until it detaches or is destroyed.
 */
#include "ui/views/properties/node_prop_view.h"

#include "ui/common/caption.h"
#include "ui/common/integer_entry.h"
#include "ui/common/prompts.h"
#include "ui/common/text.h"
#include "ui/document/conn_doc.h"
#include "ui/document/doc_services.h"
#include "ui/views/focus_frame.h"
#include "ui/views/list_helpers.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

using namespace ui::properties;

namespace {

bool OpensEditor(const QKeyEvent& key)
{
    // KeypadModifier is masked out so that Enter on the numeric keypad counts as plain Enter,
    // while any other modifier, as in Shift+Space or Ctrl+F2, leaves the key to the list.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return false;
    switch (key.key()) {
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: return true;
    default: return false;
    }
}

}  // namespace

CNodePropView::CNodePropView(CNMEAConnDoc& document, QWidget* parent)
    : CConnView(ui::ViewKind::NodeProperties, document, parent), m_model(new CNodePropModel(this)),
      m_list(new ui::CFocusShown<QTableView>(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    m_list->setModel(m_model);
    ui::SetUpReportList(*m_list);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Every label shows whole, in whatever face the list's font comes to.
    m_list->setColumnWidth(CNodePropModel::kPropertyColumn,
                           std::max(CNodePropModel::kPropertyWidth,
                                    ui::TextsWidth(*m_list, CNodePropModel::kPropertyColumn)));
    m_list->setColumnWidth(CNodePropModel::kValueColumn, CNodePropModel::kValueWidth);

    QHeaderView* header = m_list->horizontalHeader();
    // The list's own handler for a double-click on a divider is disconnected, so that only
    // OnHeaderDividerDblClick sizes the column.
    QObject::disconnect(header, &QHeaderView::sectionHandleDoubleClicked, m_list, nullptr);
    QObject::connect(header, &QHeaderView::sectionHandleDoubleClicked, this,
                     [this](int column) { OnHeaderDividerDblClick(column); });
    QObject::connect(m_list, &QTableView::clicked, this, [this](const QModelIndex& index) { OnClick(index); });
    // The filter sees the list's key presses before the list does, so F2, Enter and Space can open
    // an editor instead of doing what the list would do with them.
    m_list->installEventFilter(this);

    m_refreshTimer.SetPeriod(kRefreshPeriodMs);
    // m_timerSubscription is declared after m_refreshTimer, so it is destroyed first and the
    // handler is disconnected while the timer still exists.
    m_timerSubscription.Connect(m_refreshTimer.Elapsed, [this] { return OnRefreshTimer(); });
}

CNodePropView::~CNodePropView()
{
    // LeaveSelection removes the view from the selection only if OnInitialUpdate added it and
    // OnDetach has not already removed it.
    CloseEditor();
    m_refreshTimer.Stop();
    LeaveSelection();
}

void CNodePropView::OnInitialUpdate()
{
    Listen(GetDocument().Events().PortClosed, [this] { return ClearValues(); });
    CConnSelection& selection = GetDocument().Selection();
    // The flag keeps a repeated initial update from counting the view twice among the selection's
    // device views.
    if (!m_inSelection) {
        selection.AddDeviceView();
        m_inSelection = true;
    }
    Listen(selection.DeviceChanged, [this] {
        FollowSelection();
        return 0;
    });
}

void CNodePropView::OnDetach() { LeaveSelection(); }

void CNodePropView::LeaveSelection()
{
    // std::exchange reads and clears the flag in one step, so OnDetach followed by destruction
    // calls RemoveDeviceView only once.
    if (std::exchange(m_inSelection, false))
        GetDocument().Selection().RemoveDeviceView();
}

void CNodePropView::ShowNode(uint8_t address)
{
    CConnSelection& selection = GetDocument().Selection();
    // When the address is already the shown device, the view displays it itself; otherwise the
    // display is left to the DeviceChanged handler, FollowSelection.
    const bool shownAlready = selection.Shown().shown && selection.Shown().address == address;
    selection.ShowDevice(address);
    if (shownAlready)
        Display(address);
}

void CNodePropView::FollowSelection()
{
    const CConnSelection::Device& device = GetDocument().Selection().Shown();
    if (device.shown)
        Display(device.address);
    else
        ClearValues();
}

void CNodePropView::Display(uint8_t address)
{
    // An editor opened over another node is closed, so an entry never goes to a node other than
    // the one it was opened for; the refresh of the same address leaves an open editor alone.
    if (address != m_nodeAddress)
        CloseEditor();
    m_nodeAddress = address;
    m_nodeShown = true;
    // Start is called only while the timer is off, so each refresh through Display leaves the
    // running timer as it is.
    if (!m_refreshTimer.m_enabled)
        m_refreshTimer.Start();

    CNMEAConnDoc& doc = GetDocument();
    const sNodeInformation* node = doc.Bus().FindNode(address);
    // m_valuesShown follows the bus model at each refresh: a node that loses its record shows
    // empty rows, and OpenEditor refuses it until the record comes back.
    m_valuesShown = node != nullptr;
    if (node == nullptr) {
        m_model->ClearValues();
        return;
    }
    m_model->SetValues(NodePropertyValues(address, *node, doc.Bus().nodes, doc.Services().NameTable(), doc.Services().LibN2K()));
}

int CNodePropView::OnRefreshTimer()
{
    // While detached, the view keeps its node but does not redraw it.
    if (m_nodeShown && !IsDetached())
        Display(m_nodeAddress);
    return 0;
}

int CNodePropView::ClearValues()
{
    CloseEditor();
    // 254 is rejected by CanTakeEdits, so no editor opens until a node is shown again.
    m_nodeAddress = kNoNodeAddress;
    m_nodeShown = false;
    m_valuesShown = false;
    m_refreshTimer.Stop();
    m_model->ClearValues();
    return 0;
}

void CNodePropView::OnClick(const QModelIndex& index) { OpenEditor(index); }

bool CNodePropView::OnEditKey()
{
    const QModelIndex current = m_list->currentIndex();
    // The value column of the current row is used whatever column is current, so F2 on a label
    // edits that row's value. A false result lets eventFilter pass the key on to the list.
    return current.isValid() && OpenEditor(m_model->index(current.row(), CNodePropModel::kValueColumn));
}

bool CNodePropView::eventFilter(QObject* watched, QEvent* event)
{
    // A key that opens no editor goes on to the list; while an editor is open, none opens another.
    if (watched == m_list && event->type() == QEvent::KeyPress && Editor() == nullptr &&
        OpensEditor(*static_cast<QKeyEvent*>(event)))
        return OnEditKey();
    return CConnView::eventFilter(watched, event);
}

bool CNodePropView::OpenEditor(const QModelIndex& index)
{
    // An editor opens only on the value column of one of the four editable rows, while values are
    // on screen and the address is neither 254 nor 255.
    if (!index.isValid() || index.column() != CNodePropModel::kValueColumn || !IsEditableRow(index.row()) ||
        !m_valuesShown || !CanTakeEdits(m_nodeAddress))
        return false;
    CloseEditor();
    // Parented to the list's viewport and placed on the cell's visual rectangle, so the editor
    // covers the value it replaces.
    auto* editor = new CEditCtrl(index.row(), m_list->viewport());
    m_editor = editor;
    editor->setFont(m_list->font());
    editor->setGeometry(m_list->visualRect(index));
    editor->onEnter = [this](CEditCtrl& e) { OnEditorEnter(e); };
    editor->Open(m_model->data(index).toString());
    editor->show();
    // The whole current value is selected, so typing replaces it.
    editor->selectAll();
    editor->setFocus();
    return true;
}

CEditCtrl* CNodePropView::Editor() const
{
    // An editor that is closing counts as none, and the QPointer turns null once the editor is
    // deleted.
    return m_editor != nullptr && !m_editor->IsClosing() ? m_editor.data() : nullptr;
}

void CNodePropView::CloseEditor()
{
    if (CEditCtrl* editor = Editor())
        editor->Close();
    // m_editor is cleared even when Editor() already returned null for an editor that is closing.
    m_editor = nullptr;
}

void CNodePropView::OnEditorEnter(CEditCtrl& editor)
{
    // An Enter from an editor that is no longer the open one, closed or replaced, is ignored.
    if (&editor != Editor())
        return;
    const int row = editor.Row();
    const QString text = editor.text();
    const bool entered = editor.HoldsEntry();
    // Only a user's entry is range-checked: "300" in the device instance row is above 252, so the
    // message names 0 to 252, nothing is sent and Refuse keeps the editor open.
    if (entered && IsAboveEditLimit(row, ui::ToCp1252(text))) {
        ui::Prompts& prompts = GetDocument().Prompts();
        const QString said = ui::EnterIntegerInRangeText(static_cast<int>(EditLimit(row)));
        editor.Refuse([&prompts, &said] { prompts.Message(said, ui::ProgramCaption()); });
        return;
    }
    // The editor is closed before anything is submitted; without an entry of the user's, Enter
    // only closes it.
    CloseEditor();
    if (!entered)
        return;
    switch (row) {
    case kSystemInstanceRow: SetSystemInstance(text); break;
    case kDeviceInstanceRow: SetDeviceInstance(text); break;
    case kInstallation1Row: SetInstallationDetails1(text); break;
    case kInstallation2Row: SetInstallationDetails2(text); break;
    default: break;
    }
}

void CNodePropView::SetSystemInstance(const QString& text) { SubmitEdit(kSystemInstanceRow, text); }

void CNodePropView::SetDeviceInstance(const QString& text) { SubmitEdit(kDeviceInstanceRow, text); }

void CNodePropView::SetInstallationDetails1(const QString& text) { SubmitEdit(kInstallation1Row, text); }

void CNodePropView::SetInstallationDetails2(const QString& text) { SubmitEdit(kInstallation2Row, text); }

void CNodePropView::SubmitEdit(int row, const QString& text)
{
    CNMEAConnDoc& doc = GetDocument();
    const std::optional<std::string> bytes = ui::ToCp1252Exact(text);
    // The node's record is checked again at Enter, since it may have gone since the last refresh.
    // An empty result from ToCp1252Exact sends nothing.
    if (!m_nodeShown || !m_valuesShown || !bytes || doc.Bus().FindNode(m_nodeAddress) == nullptr)
        return;
    // Requests are queued in the order RequestsForEdit gives them, each with its own logged flag:
    // for a description, the write and then, when the gateway is not the target, the read-back.
    for (EditRequest& request : RequestsForEdit(row, *bytes, m_nodeAddress, doc.GatewayAddress()))
        doc.Submit(std::move(request.command), request.logged);
}

void CNodePropView::OnHeaderDividerDblClick(int column) { ui::FitColumnToTexts(*m_list, column); }

CConnView* ui::MakeNodePropertiesView(CNMEAConnDoc& document, QWidget* parent)
{
    return new CNodePropView(document, parent);
}

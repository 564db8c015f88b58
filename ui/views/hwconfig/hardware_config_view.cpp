/*
 * Builds and runs the hardware configuration page of a connection: two PGN enable lists, the
 * port's baud rate and P-code boxes, and the Apply button. User actions and reports from the
 * gateway both become request plans, which Submit turns into commands on the document's queue.
 * Each command carries an observer wrapper that disables the control the command concerns while it
 * runs and re-enables it however it ends. List state lives in m_lists and port choices in m_port;
 * the view mirrors them into widgets. After a port-rate change succeeds, a traffic watchdog
 * starts, and its timeout makes the document follow the gateway to the new rate.
 */
#include "ui/views/hwconfig/hardware_config_view.h"

#include "link/commands/controller.h"
#include "ui/common/settings_keys.h"
#include "ui/common/text.h"
#include "ui/controls/wheel_focus.h"
#include "ui/document/conn_doc.h"
#include "ui/document/doc_services.h"
#include "ui/views/list_helpers.h"
#include "ui/views/pgnlists/pgn_list_ctrl.h"
#include "ui/views/pgnlists/rx_pgn_list_ctrl.h"

#include <boost/format.hpp>

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The document's device id, reinterpreted as unsigned for SessionOnlyHolds and the port plan.
uint32_t GatewayId(const CNMEAConnDoc& document) { return static_cast<uint32_t>(document.GatewayDeviceId()); }

// An absent setting reads as empty text.
std::string SessionOnlyText() { return ui::settings::ReadText(ui::settings::kSessionOnly).value_or(""); }

// The connection follows the gateway to its new port rate; a chosen P-code joins the queue behind
// the requests of the reopened port. With none chosen nothing is set: the gateway refuses "none".
void FollowGatewayRate(CNMEAConnDoc& document, int rate, int32_t pCode)
{
    document.FollowBaudRate(rate, pCode >= 0 ? MakeRequest(SetPCodeRequest(pCode)) : nullptr);
}

}  // namespace

CHardwareConfigView::CHardwareConfigView(CNMEAConnDoc& document, QWidget* parent)
    : CConnView(ui::ViewKind::HardwareConfig, document, parent),
      m_watchDog(document.MakeTrafficWatchDog())
{
    BuildForm();
    // The timeout goes through m_watchDogConnections so that the destructor can cut it off.
    m_watchDogConnections.Connect(m_watchDog->TimedOut, [this] { return OnTrafficTimeout(); });
}

CHardwareConfigView::~CHardwareConfigView()
{
    // Disconnecting before Stop means no timeout raised from here on reaches a view that is being
    // destroyed.
    m_watchDogConnections.DisconnectAll();
    m_watchDog->Stop();
}

void CHardwareConfigView::BuildForm()
{
    // The form scrolls when the pane is smaller than its controls; as the pane narrows, its rows
    // fold up first (FitForm), so the user scrolls up and down, rarely sideways.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The page is resized with the viewport down to its own minimum size, and past that the area
    // scrolls.
    m_scroll->setWidgetResizable(true);
    outer->addWidget(m_scroll);
    m_page = new QWidget(m_scroll);
    m_scroll->setWidget(m_page);
    auto* form = new QVBoxLayout(m_page);

    auto* deviceRow = new QHBoxLayout;
    deviceRow->addStretch();
    deviceRow->addWidget(new QLabel(QStringLiteral("Device being configured"), m_page));
    m_deviceBox = new QComboBox(m_page);
    m_deviceBox->setMinimumWidth(190);
    deviceRow->addWidget(m_deviceBox);
    deviceRow->addStretch();
    form->addLayout(deviceRow);

    // A list, then its "Enabled" text and its two buttons: on one row, or the text above the buttons.
    auto makeListGroup = [this](const QString& title, CPGNListCtrl* list, QLabel*& enabledText, QPushButton*& update,
                                QPushButton*& defaults, QBoxLayout*& footer) {
        auto* group = new QGroupBox(title, m_page);
        auto* box = new QVBoxLayout(group);
        box->addWidget(list, 1);
        // The footer is a QBoxLayout rather than a fixed row so that FitForm can turn its
        // direction.
        footer = new QBoxLayout(QBoxLayout::LeftToRight);
        // A placeholder until UpdateEnabledText replaces it.
        enabledText = new QLabel(QStringLiteral("Enabled: 00/00"), group);
        update = new QPushButton(QStringLiteral("Update from hardware"), group);
        defaults = new QPushButton(QStringLiteral("Apply defaults to hardware"), group);
        footer->addWidget(enabledText);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(update);
        buttons->addWidget(defaults);
        footer->addLayout(buttons, 1);
        box->addLayout(footer);
        return group;
    };
    m_txListCtrl = new CTxPGNListCtrl(m_page);
    m_rxListCtrl = new CRxPGNListCtrl(m_page);
    // FitForm switches this between lists side by side and lists stacked.
    m_listsBox = new QBoxLayout(QBoxLayout::LeftToRight);
    m_listsBox->addWidget(makeListGroup(QStringLiteral("TX PGN Enable List"), m_txListCtrl, m_txEnabledText,
                                        m_txUpdateButton, m_txDefaultsButton, m_txFooter), 1);
    m_listsBox->addWidget(makeListGroup(QStringLiteral("RX PGN Enable List"), m_rxListCtrl, m_rxEnabledText,
                                        m_rxUpdateButton, m_rxDefaultsButton, m_rxFooter), 1);
    form->addLayout(m_listsBox, 1);

    m_bottomBox = new QBoxLayout(QBoxLayout::LeftToRight);
    auto* portConfig = new QGroupBox(QStringLiteral("Port Config"), m_page);
    auto* portLayout = new QVBoxLayout(portConfig);
    auto* baudGroup = new QGroupBox(QStringLiteral("Serial Baud Rate"), portConfig);
    auto* baudLayout = new QVBoxLayout(baudGroup);
    m_portBaudBox = new QComboBox(baudGroup);
    m_hardwareBaudBox = new QComboBox(baudGroup);
    m_hardwareBaudBox->setEditable(true);
    // The hardware rate box only shows a rate; OnPortBaudSelect and OnHardwareBaudRate refill it.
    m_hardwareBaudBox->setEnabled(false);
    baudLayout->addWidget(m_portBaudBox);
    baudLayout->addWidget(m_hardwareBaudBox);
    auto* pCodeGroup = new QGroupBox(QStringLiteral("QMV P-Codes"), portConfig);
    auto* pCodeLayout = new QVBoxLayout(pCodeGroup);
    m_pCodeBox = new QComboBox(pCodeGroup);
    // A wheel turned while the pointer crosses the page changes no choice; a box with the focus
    // takes it.
    for (QComboBox* box : {m_deviceBox, m_portBaudBox, m_hardwareBaudBox, m_pCodeBox})
        ui::TakeWheelOnlyWithFocus(*box);
    // In this order, the box's sorted order: an item's index is the P-code plus 1.
    m_pCodeBox->addItems({QStringLiteral("- NOT SELECTED -"), QStringLiteral("QMV P-codes permanently disabled"),
                          QStringLiteral("QMV P-codes permanently enabled"),
                          QStringLiteral("QMV P-codes temporarily active for Keelsight")});
    // Starts disabled; only EnableCommandControl turns it on, when a command that ControlForTask
    // maps to the P-code box ends or is cancelled.
    m_pCodeBox->setEnabled(false);
    pCodeLayout->addWidget(m_pCodeBox);
    portLayout->addWidget(baudGroup);
    portLayout->addWidget(pCodeGroup);
    m_bottomBox->addWidget(portConfig);
    m_applyButton = new QPushButton(QStringLiteral("Apply"), m_page);
    m_applyButton->setMinimumSize(160, 56);
    auto* applyRow = new QHBoxLayout;
    applyRow->addStretch();
    applyRow->addWidget(m_applyButton, 0, Qt::AlignVCenter);
    applyRow->addStretch();
    m_bottomBox->addLayout(applyRow, 1);
    form->addLayout(m_bottomBox);

    // The filter catches viewport resizes, whose width is what the page must fit, and hands them
    // to FitForm.
    m_scroll->viewport()->installEventFilter(this);
    // The page is no stop of the tab order: its controls are.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The names by which the focus finds its control again in the view a reopened port brings.
    const std::pair<QWidget*, const char*> names[] = {
        {m_deviceBox, "device"},
        {m_txListCtrl, "txList"},
        {m_txUpdateButton, "txUpdate"},
        {m_txDefaultsButton, "txDefaults"},
        {m_rxListCtrl, "rxList"},
        {m_rxUpdateButton, "rxUpdate"},
        {m_rxDefaultsButton, "rxDefaults"},
        {m_portBaudBox, "portBaud"},
        {m_hardwareBaudBox, "hardwareBaud"},
        {m_pCodeBox, "pCode"},
        {m_applyButton, "apply"},
    };
    for (const auto& [control, name] : names)
        control->setObjectName(QLatin1String(name));

    connect(m_txUpdateButton, &QPushButton::clicked, this, &CHardwareConfigView::OnTxUpdateFromHardware);
    connect(m_txDefaultsButton, &QPushButton::clicked, this, &CHardwareConfigView::OnTxApplyDefaults);
    connect(m_rxUpdateButton, &QPushButton::clicked, this, &CHardwareConfigView::OnRxUpdateFromHardware);
    connect(m_rxDefaultsButton, &QPushButton::clicked, this, &CHardwareConfigView::OnRxApplyDefaults);
    connect(m_applyButton, &QPushButton::clicked, this, &CHardwareConfigView::OnApply);
    connect(m_portBaudBox, &QComboBox::activated, this, &CHardwareConfigView::OnPortBaudSelect);
    connect(m_pCodeBox, &QComboBox::activated, this, &CHardwareConfigView::OnPCodeSelect);
    // Cast to the common base so the braced list has one element type.
    for (CPGNListCtrl* list : {static_cast<CPGNListCtrl*>(m_txListCtrl), static_cast<CPGNListCtrl*>(m_rxListCtrl)}) {
        // Direct connections run ApplyPGNCheck inside the list's signal, so a refused check is
        // undone before the emit returns.
        connect(list, &CPGNListCtrl::EnablePGN, this, &CHardwareConfigView::ApplyPGNCheck, Qt::DirectConnection);
        connect(list, &CPGNListCtrl::DisablePGN, this, &CHardwareConfigView::ApplyPGNCheck, Qt::DirectConnection);
    }
}

bool CHardwareConfigView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        FitForm(static_cast<QResizeEvent*>(event)->size().width());
    return CConnView::eventFilter(watched, event);
}

void CHardwareConfigView::FitForm(int width)
{
    struct Shape {
        bool listsSideBySide;
        bool footersInRow;
        bool bottomInRow;
    };
    // From the widest and lowest to the narrowest and tallest; the first the width holds is taken.
    static constexpr Shape kShapes[] = {
        {true, true, true}, {true, false, true}, {false, true, true}, {false, false, true}, {false, false, false},
    };
    const auto row = [](bool inRow) { return inRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom; };
    // Shapes are tried in order. A viewport too narrow for two lists side by side, but wide enough
    // for one list with its footer on one row, takes the third shape. When none fits, the last,
    // fully stacked shape stays and the page scrolls.
    for (const Shape& shape : kShapes) {
        m_listsBox->setDirection(row(shape.listsSideBySide));
        m_txFooter->setDirection(row(shape.footersInRow));
        m_rxFooter->setDirection(row(shape.footersInRow));
        m_bottomBox->setDirection(row(shape.bottomInRow));
        // Every layout of the page measures itself afresh.
        for (QLayout* layout : m_page->findChildren<QLayout*>())
            layout->invalidate();
        // Widgets that own layouts update their geometry as well, so size hints cached under the
        // previous directions are not reused by minimumSizeHint.
        for (QWidget* widget : m_page->findChildren<QWidget*>())
            if (widget->layout() != nullptr)
                widget->updateGeometry();
        m_page->layout()->invalidate();
        // Compared with the viewport's width; the first shape whose minimum width fits ends the
        // search.
        if (m_page->minimumSizeHint().width() <= width)
            return;
    }
}

void CHardwareConfigView::OnInitialUpdate()
{
    ConnEvents& events = GetDocument().Events();
    Listen(events.PGNListsParamsReceived,
           [this](sPGNListParams rx, sPGNListParams tx) { return OnPGNListParams(rx, tx); });
    Listen(events.RxPGNListReceived, [this](sPGNList& list) { return OnPGNList(list); });
    Listen(events.TxPGNListReceived, [this](sPGNList& list) { return OnPGNList(list); });
    Listen(events.OperatingModeReceived, [this](OperatingMode_e mode) { return OnOperatingMode(mode); });
    Listen(events.PortPCodeReceived, [this](int value) { return OnPortPCode(value); });
    Listen(events.PortBaudReceived, [this](int rate) { return OnPortBaudRate(rate); });
    Listen(events.HardwareBaudReceived, [this](int rate) { return OnHardwareBaudRate(rate); });

    m_txListCtrl->Populate();
    m_rxListCtrl->Populate();
    FillBaudCombo(m_portBaudBox, 0);
    FillBaudCombo(m_hardwareBaudBox, 0);
    // Index 0 is "- NOT SELECTED -".
    m_pCodeBox->setCurrentIndex(0);
    m_txEnabledText->setFont(ui::ArialFont(15, QFont::Bold));
    m_rxEnabledText->setFont(ui::ArialFont(15, QFont::Bold));
}

int CHardwareConfigView::OnOperatingMode(OperatingMode_e mode)
{
    const int32_t family = GetDocument().GatewayFamily();
    // Only families 1 and 2 get a device entry and the follow-up requests; any other family leaves
    // the page unchanged.
    if (family != 1 && family != 2)
        return 0;
    // Emptied for either family, so that repeated reports leave one entry.
    m_deviceBox->clear();
    m_deviceBox->addItem(family == 2 ? QStringLiteral("Local KZT") : QStringLiteral("Local KZW"));
    m_deviceBox->setCurrentIndex(0);
    // The receive-all notice shows only for family 2 in that mode.
    if (family == 2 && mode == OPERATING_MODE_TRANSFER_RECEIVE_ALL)
        m_rxListCtrl->ShowReceiveAllNotice();
    // Each report submits the mode's request plan again.
    Submit(OperatingModeRequests());
    return 0;
}

int CHardwareConfigView::OnPGNList(sPGNList& list)
{
    // A list that m_lists does not take is ignored; otherwise the control is rebuilt from the
    // stored list.
    if (!m_lists.TakeList(list))
        return 0;
    RefreshPGNList(*ListCtrl(list.kind), *m_lists.List(list.kind));
    UpdateEnabledText(list.kind);
    return 0;
}

void CHardwareConfigView::RefreshPGNList(CPGNListCtrl& control, const sPGNList& list)
{
    // Starting with nothing ticked means a PGN absent from the list ends unchecked.
    control.UncheckAll();
    // The predicate tells DisplayForList which PGNs already have a row; the others come back in
    // display.added and are appended.
    const PGNListDisplay display = DisplayForList(list, [&](uint32_t pgn) { return control.FindItemByPGN(pgn) >= 0; });
    for (uint32_t pgn : display.ticked)
        control.SetCheck(control.FindItemByPGN(pgn), true);
    for (const PGNListRow& row : display.added)
        control.AddRow(row);
}

int CHardwareConfigView::OnPGNListParams(sPGNListParams rx, sPGNListParams tx)
{
    m_lists.TakeParams(rx, tx);
    UpdateEnabledText(kReceiveList);
    UpdateEnabledText(kTransmitList);
    return 0;
}

void CHardwareConfigView::ApplyPGNCheck(CPGNListCtrl* list, int row)
{
    const uint32_t pgn = list->ItemPGN(row);
    const int32_t kind = list->GetListKind();
    // m_lists decides. The control has already changed its tick, so a refusal puts it back with
    // Undo.
    const PGNCheckOutcome outcome = m_lists.ApplyCheck(kind, pgn, list->IsChecked(row));
    if (outcome.accepted) {
        UpdateEnabledText(kind);
        return;
    }
    list->Undo(row);
    // Only a refusal because the list is full is written to the command log.
    if (!outcome.listFull)
        return;
    GetDocument().CommandLog().AddLine((boost::format("Enable Rx PGN (%d)") % pgn).str(), "List Full",
                     "Only 'orange' PGNs can be enabled now");
}

void CHardwareConfigView::UpdateEnabledText(int32_t kind)
{
    // A kind other than the two lists writes nothing.
    const std::string text = m_lists.EnabledText(kind);
    if (kind == kReceiveList)
        m_rxEnabledText->setText(ui::FromCp1252(text));
    else if (kind == kTransmitList)
        m_txEnabledText->setText(ui::FromCp1252(text));
}

void CHardwareConfigView::OnTxUpdateFromHardware()
{
    // The stored list is emptied and the control disabled until the update's commands report back.
    m_lists.ClearList(kTransmitList);
    m_txListCtrl->setEnabled(false);
    Submit(UpdateListRequests(kTransmitList));
}

void CHardwareConfigView::OnTxApplyDefaults()
{
    m_lists.ClearList(kTransmitList);
    m_txListCtrl->setEnabled(false);
    Submit(DefaultListRequests(kTransmitList));
}

void CHardwareConfigView::OnRxUpdateFromHardware()
{
    // The receive control stays enabled, but its parameters are zeroed and its text rewritten at
    // once.
    m_lists.ClearList(kReceiveList);
    m_lists.ZeroParams(kReceiveList);
    UpdateEnabledText(kReceiveList);
    Submit(UpdateListRequests(kReceiveList));
}

void CHardwareConfigView::OnRxApplyDefaults()
{
    m_lists.ClearList(kReceiveList);
    m_lists.ZeroParams(kReceiveList);
    UpdateEnabledText(kReceiveList);
    Submit(DefaultListRequests(kReceiveList));
}

void CHardwareConfigView::OnApply()
{
    // The list plan is sent only while neither list is disabled by an update or a running command;
    // the port settings are applied either way.
    if (m_txListCtrl->isEnabled() && m_rxListCtrl->isEnabled())
        Submit(ApplyListRequests(m_lists));
    ApplyPortConfig();
}

void CHardwareConfigView::ApplyPortConfig()
{
    // Nothing is sent while the port-rate box is disabled.
    if (!m_portBaudBox->isEnabled())
        return;
    const PortSettings::ApplyPlan plan = m_port.Apply(SessionOnlyText(), GatewayId(GetDocument()));
    // The plan may carry new session-only text, which is saved before its requests go out.
    if (plan.sessionOnly)
        ui::settings::WriteText(ui::settings::kSessionOnly, *plan.sessionOnly);
    Submit(plan.requests);
}

int CHardwareConfigView::OnPortBaudRate(int rate)
{
    m_port.OnPortBaudRate(rate);
    FillBaudCombo(m_portBaudBox, rate);
    return 0;
}

int CHardwareConfigView::OnHardwareBaudRate(int rate)
{
    m_port.OnHardwareBaudRate(rate);
    FillBaudCombo(m_hardwareBaudBox, rate);
    return 0;
}

void CHardwareConfigView::OnPortBaudSelect()
{
    const int rate = m_portBaudBox->currentData().toInt();
    // The hardware box is refilled with the chosen rate only when m_port accepts the choice.
    if (m_port.OnPortBaudSelect(rate))
        FillBaudCombo(m_hardwareBaudBox, rate);
}

void CHardwareConfigView::OnPCodeSelect() { m_port.OnPCodeSelect(m_pCodeBox->currentIndex()); }

int CHardwareConfigView::OnPortPCode(int value)
{
    // listed says whether this gateway is on the session-only list. Together with a pending set
    // request, it lets m_port choose the box index and whether to send the temporary P-code again.
    const bool listed = SessionOnlyHolds(SessionOnlyText(), GatewayId(GetDocument()));
    const PortSettings::PCodeShown shown = m_port.OnPortPCode(value, listed, SetPCodePending());
    if (shown.resend)
        Submit({SetPCodeRequest(kTemporaryPCode)});
    m_pCodeBox->setCurrentIndex(shown.index);
    return 0;
}

bool CHardwareConfigView::SetPCodePending() const
{
    // A SetPortPCode request counts as pending whether it is the running command or anywhere in
    // the queue; other P-code requests do not.
    const auto isSet = [](const Command* command) {
        const auto* request = dynamic_cast<const CPortPCodeRequest*>(command);
        return request != nullptr && request->m_code == PortPCodeRequest_e::SetPortPCode;
    };
    const CNMEAConnDoc& document = GetDocument();
    if (isSet(document.RunningCommand()))
        return true;
    const auto& queued = document.QueuedCommands();
    return std::any_of(queued.begin(), queued.end(),
                       [&](const std::unique_ptr<Command>& command) { return isSet(command.get()); });
}

int CHardwareConfigView::OnTrafficTimeout()
{
    // Nothing happens without a desired rate above 0, or once the view is detached.
    if (m_port.m_desiredPortBaud <= 0 || IsDetached())
        return 0;
    CNMEAConnDoc& document = GetDocument();
    const int rate = m_port.m_desiredPortBaud;
    const int32_t pCode = m_port.m_desiredPCode;
    // The deferred call captures the document and copies of the rate and P-code, not this, so it
    // does not touch the view when it runs.
    document.RunLater([&document, rate, pCode] { FollowGatewayRate(document, rate, pCode); });
    return 0;
}

void CHardwareConfigView::OnCommandSucceeded()
{
    if (IsDetached())
        return;
    // Only a SetPortBaud request reported as succeeded, with the port still open, starts the
    // watchdog.
    const auto* request = dynamic_cast<const CBaudRateRequest*>(GetDocument().RunningCommand());
    if (request != nullptr && request->m_code == BaudRateRequest_e::SetPortBaud && GetDocument().IsPortOpen())
        m_watchDog->Start();
}

void CHardwareConfigView::Refresh()
{
    // Forgets the port choices and both lists, asks the gateway for everything again, and shows
    // empty lists until the answers come.
    m_port = PortSettings{};
    FillBaudCombo(m_portBaudBox, 0);
    FillBaudCombo(m_hardwareBaudBox, 0);
    Submit(RefreshRequests());
    for (int32_t kind : {kReceiveList, kTransmitList}) {
        m_lists.ClearList(kind);
        m_lists.ZeroParams(kind);
    }
    m_rxListCtrl->UncheckAll();
    m_txListCtrl->UncheckAll();
    UpdateEnabledText(kReceiveList);
    UpdateEnabledText(kTransmitList);
}

void CHardwareConfigView::FillBaudCombo(QComboBox* box, int rate)
{
    // Each item carries its rate as data, which OnPortBaudSelect reads back with currentData.
    const std::vector<int32_t>& rates = GetDocument().Services().Ports().baudRates;
    box->clear();
    for (const BaudItem& item : BaudItems(rates))
        box->addItem(ui::FromCp1252(item.text), item.rate);
    box->setCurrentIndex(BaudItemIndex(rates, rate));
}

void CHardwareConfigView::Submit(const RequestPlan& plan)
{
    CNMEAConnDoc& document = GetDocument();
    for (const PlannedRequest& planned : plan) {
        std::unique_ptr<CCommand> request = MakeRequest(planned);
        // Each command gets its own wrapper pointing at this view, so its start and end toggle the
        // control it concerns.
        request->m_observers.push_back(std::make_unique<CHardwareConfigViewTaskObserverWrapper>(this));
        document.Submit(std::move(request), true);
    }
}

CPGNListCtrl* CHardwareConfigView::ListCtrl(int32_t kind) const
{
    if (kind == kReceiveList)
        return m_rxListCtrl;
    if (kind == kTransmitList)
        return m_txListCtrl;
    // Any other kind has no control.
    return nullptr;
}

void CHardwareConfigView::EnableCommandControl(bool enable)
{
    // Works on the document's running command; with none running, nothing changes.
    if (const Command* running = GetDocument().RunningCommand())
        EnableCommandControl(running->GetNameId(), enable);
}

void CHardwareConfigView::EnableCommandControl(uint32_t nameId, bool enable)
{
    // ControlForTask maps a command's name id to at most one control; commands mapped to None
    // leave the page alone.
    switch (ControlForTask(nameId)) {
    case CommandControl::ReceiveList:
        m_rxListCtrl->setEnabled(enable);
        break;
    case CommandControl::TransmitList:
        m_txListCtrl->setEnabled(enable);
        break;
    case CommandControl::PCodeBox:
        m_pCodeBox->setEnabled(enable);
        break;
    case CommandControl::None:
        break;
    }
}

void CHardwareConfigView::OnCommandStarted() { EnableCommandControl(false); }
void CHardwareConfigView::OnCommandEnded() { EnableCommandControl(true); }
void CHardwareConfigView::OnCommandError() { EnableCommandControl(true); }
// A cancelled command need not be the running one, so its own name id picks the control.
void CHardwareConfigView::OnCommandCancelled(uint32_t nameId) { EnableCommandControl(nameId, true); }

CHardwareConfigViewTaskObserverWrapper::CHardwareConfigViewTaskObserverWrapper(CHardwareConfigView* view)
    : m_view(view),
      m_onStarted([this] {
          // Each handler checks m_view, so a wrapper whose view pointer is null does nothing;
          // every handler returns 0.
          if (m_view)
              m_view->OnCommandStarted();
          return 0;
      }),
      m_onSucceeded([this] {
          // Success re-enables the control before OnCommandSucceeded may start the watchdog.
          if (m_view) {
              m_view->OnCommandEnded();
              m_view->OnCommandSucceeded();
          }
          return 0;
      }),
      m_onEnded([this] {
          if (m_view)
              m_view->OnCommandEnded();
          return 0;
      }),
      m_onError([this](int) {
          if (m_view)
              m_view->OnCommandError();
          return 0;
      })
{
}

void CHardwareConfigViewTaskObserverWrapper::Attach(TaskEvents* events)
{
    events->Started.Connect(&m_onStarted);
    events->Succeeded.Connect(&m_onSucceeded);
    // Failed, Aborted and TimedOut share one handler, which re-enables the control.
    events->Failed.Connect(&m_onEnded);
    events->Aborted.Connect(&m_onEnded);
    events->TimedOut.Connect(&m_onEnded);
    events->Error.Connect(&m_onError);
}

void CHardwareConfigViewTaskObserverWrapper::Detach(TaskEvents* events)
{
    // Detach disconnects exactly the handlers that Attach connected.
    events->Started.Disconnect(&m_onStarted);
    events->Succeeded.Disconnect(&m_onSucceeded);
    events->Failed.Disconnect(&m_onEnded);
    events->Aborted.Disconnect(&m_onEnded);
    events->TimedOut.Disconnect(&m_onEnded);
    events->Error.Disconnect(&m_onError);
}

void CHardwareConfigViewTaskObserverWrapper::Cancelled(const Command& command)
{
    if (m_view)
        m_view->OnCommandCancelled(command.GetNameId());
}

CConnView* ui::MakeHardwareConfigView(CNMEAConnDoc& document, QWidget* parent)
{
    return new CHardwareConfigView(document, parent);
}

#include "app/Main.h"

#include "app/Application.h"
#include "spread/Builders.h"
#include "ui/Dialogs.h"
#include "app/EntryWidgets.h"
#include "app/GridView.h"
#include "app/Hints.h"
#include "math/LoanMath.h"
#include "app/PanelControls.h"
#include "app/ToolIcons.h"
#include "print/ChartData.h"
#include "print/Preview.h"
#include "print/Qrchart.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <array>

namespace corvale {

const QString TfrmMain::ArithmeticFailureText = corvale::ArithmeticFailureText();
const QString TfrmMain::UnidentifiedFailureText = corvale::UnidentifiedFailureText();
const QString TfrmMain::WelcomeText = QStringLiteral(" Welcome to Corvale by Harrowgate Software, LLC!");

const LoanInputs TfrmMain::DesignInputs{100000.0, 8.75, 360.0, 786.7, DefaultFrequencyCode};
const QString TfrmMain::DesignFrequencyText = QStringLiteral("Monthly 12");

namespace {

const QColor CalculatedColour(Qt::yellow);

const std::array<QString, 4> CalculatedHints{
    QStringLiteral("Calculated Payment Amount"), QStringLiteral("Calculated Loan Amount"),
    QStringLiteral("Calculated Interest Rate"), QStringLiteral("Calculated Term in Number of Periods")};

const std::array<QString, 4> GridHints{
    QStringLiteral(" Grid is displaying Payment Amounts"), QStringLiteral(" Grid is displaying Loan Amounts"),
    QStringLiteral(" Grid is displaying Interest Rates"),
    QStringLiteral(" Grid is displaying Term in Number of Periods")};

constexpr int FieldWidth = 100;
constexpr int WideFieldWidth = 105;
constexpr int FieldHeight = 22;
constexpr int LeftGroupX = 284;
constexpr int RightGroupX = 451;

QFont windowFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    return font;
}

QFont termFont()
{
    QFont font = windowFont();
    font.setPixelSize(12);
    font.setBold(true);
    return font;
}

QLabel *caption(const QString &text, QWidget *parent, const QRect &place,
                Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(place);
    label->setAlignment(alignment);
    return label;
}

template <typename Control>
Control *placed(Control *control, const char *name, const QRect &place, const QString &hint = QString())
{
    control->setObjectName(QLatin1String(name));
    control->setGeometry(place);
    if (!hint.isEmpty())
        setHint(control, hint);
    return control;
}

// A caption to the left of a field that ends at x.
QLabel *fieldCaption(const QString &text, QWidget *parent, int fieldX, int fieldY, int width)
{
    return caption(text, parent, QRect(fieldX - 4 - width, fieldY, width, FieldHeight),
                   Qt::AlignRight | Qt::AlignVCenter);
}

} // namespace

TfrmMain::TfrmMain(const RegionalSettings &regional, QWidget *parent)
    : TfrmMain(DesignInputs, DesignFrequencyText, regional, parent)
{
}

TfrmMain::TfrmMain(const LoanInputs &start, const QString &frequencyText, const RegionalSettings &regional,
                   QWidget *parent)
    : QMainWindow(parent)
    , m_panel(regional)
{
    createWidgets();
    createActions();
    createStatusBar();
    createConnections();
    createTabOrder();
    FormCreate(start, frequencyText);
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::createWidgets()
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(programIcon());
    setFont(windowFont());
    setFixedSize(ClientWidth, ClientHeight);

    auto *client = new QWidget(this);
    client->setFixedSize(ClientWidth, ClientHeight - StatusBarHeight);
    setCentralWidget(client);
    createToolBar(client);
    createPanel(client);
    createGrid(client);
}

void TfrmMain::createToolBar(QWidget *client)
{
    auto *strip = new QFrame(client);
    strip->setObjectName(QStringLiteral("ToolBar"));
    strip->setFrameStyle(QFrame::Panel | QFrame::Raised);
    strip->setGeometry(0, 0, ClientWidth, ToolBarHeight);
    m_controls.toolBar = strip;

    const auto button = [strip](const char *name, int left, const QString &hint, const QIcon &icon) {
        auto *tool = new QToolButton(strip);
        tool->setObjectName(QLatin1String(name));
        tool->setGeometry(left, 3, 26, 26);
        tool->setAutoRaise(true);
        tool->setFocusPolicy(Qt::NoFocus);
        tool->setIcon(icon);
        tool->setIconSize(QSize(20, 20));
        setHint(tool, hint);
        return tool;
    };
    m_controls.btnPrint = button("btnPrint", 5, QStringLiteral("Print ..."), printIcon());
    m_controls.btnReset = button("btnReset", 57, QStringLiteral("Reset Default Values ..."), resetIcon());
    m_controls.btnExit = button("btnExit", 584, QStringLiteral("Close Corvale"), exitIcon());
    m_controls.btnPrint->setEnabled(false);
}

void TfrmMain::createPanel(QWidget *client)
{
    auto *panel = new QFrame(client);
    panel->setObjectName(QStringLiteral("Panel"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setGeometry(0, ToolBarHeight, ClientWidth, PanelHeight);
    m_controls.panel = panel;
    Controls &c = m_controls;

    caption(QStringLiteral("Loan Variables:"), panel, QRect(60, 2, 100, 13));

    c.edtLoan = placed(new MoneyEdit(m_panel.edtLoan, panel), "edtLoan", QRect(60, 21, FieldWidth, FieldHeight),
                       QStringLiteral(" Enter the amount of the loan"));
    fieldCaption(QStringLiteral("Loan"), panel, 60, 21, 54);

    c.cbFrequency = placed(new FrequencyBox(panel), "cbFrequency", QRect(60, 47, FieldWidth, FieldHeight));
    c.cbFrequency->addItems({QStringLiteral("Daily 365"), QStringLiteral("Daily 360"), QStringLiteral("Weekly 52"),
                             QStringLiteral("Biweekly 26"), QStringLiteral("Bimonthly 24"),
                             QStringLiteral("Monthly 12"), QStringLiteral("Quarterly 4"),
                             QStringLiteral("Biannually 2"), QStringLiteral("Annually 1")});
    c.cbFrequency->setMaxVisibleItems(9);
    c.cbFrequency->showText(m_panel.frequencyText());
    fieldCaption(QStringLiteral("Frequency"), panel, 60, 47, 54);

    c.edtTerm = placed(new NumericEdit(m_panel.edtTerm, panel), "edtTerm", QRect(60, 73, FieldWidth, FieldHeight),
                       QStringLiteral("Enter the number of payment periods ..."));
    c.lblPeriods = fieldCaption(QStringLiteral("Periods"), panel, 60, 73, 54);
    setHint(c.lblPeriods, QStringLiteral("Periods are the number of payments you make at the selected frequency."));

    c.edtInterest = placed(new NumericEdit(m_panel.edtInterest, panel), "edtInterest",
                           QRect(60, 99, FieldWidth, FieldHeight), QStringLiteral(" Enter the interest rate"));
    fieldCaption(QStringLiteral("Rate"), panel, 60, 99, 54);

    // Results: yellow and out of the tab order.
    const auto result = [](MoneyEdit *edit) {
        edit->setBackground(CalculatedColour);
        edit->setFocusPolicy(Qt::ClickFocus);
        return edit;
    };
    c.edtPayment = result(placed(new MoneyEdit(m_panel.edtPayment, panel), "edtPayment",
                                 QRect(60, 125, FieldWidth, FieldHeight),
                                 QStringLiteral("Calculated Payment Amount")));
    fieldCaption(QStringLiteral("Payment"), panel, 60, 125, 54);
    c.edtTotalPaid = result(placed(new MoneyEdit(m_panel.edtTotalPaid, panel), "edtTotalPaid",
                                   QRect(284, 125, WideFieldWidth, FieldHeight),
                                   QStringLiteral("Total Amount Paid (Payment * Term)")));
    fieldCaption(QStringLiteral("Total Amount Paid"), panel, 284, 125, 100);
    c.edtInterestPaid = result(placed(new MoneyEdit(m_panel.edtInterestPaid, panel), "edtInterestPaid",
                                      QRect(496, 125, WideFieldWidth, FieldHeight),
                                      QStringLiteral("Total Interest Paid (Total Amount Paid - Loan Amount)")));
    fieldCaption(QStringLiteral("Interest Paid"), panel, 496, 125, 90);

    c.rgCalculate = placed(new RadioGroup(QStringLiteral("Calculate:"),
                                          {QStringLiteral("PMT (P && I)"), QStringLiteral("Loans"),
                                           QStringLiteral("Rates"), QStringLiteral("Periods")},
                                          1, panel),
                           "rgCalculate", QRect(165, 15, 102, 78),
                           QStringLiteral(" Click the radio button of the variable to be calculated and displayed "
                                          "in the grid."));
    c.rgCalculate->setItemIndex(m_panel.rgCalculate);

    c.rgLoan = placed(new RadioGroup(QString(),
                                     {QStringLiteral("100"), QStringLiteral("250"), QStringLiteral("500"),
                                      QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("2500"),
                                      QStringLiteral("3000"), QStringLiteral("4000"), QStringLiteral("5000")},
                                     3, panel),
                      "rgLoan", QRect(LeftGroupX, 15, 150, 78),
                      QStringLiteral(" Click the radio button of the loan amount increment to use for calculations"));
    c.rgLoan->setItemIndex(m_panel.rgLoan);

    c.rgInterest = placed(new RadioGroup(QString(),
                                         {QStringLiteral("1/8's"), QStringLiteral("1/4's"), QStringLiteral("3/8's"),
                                          QStringLiteral("1/2's"), QStringLiteral("5/8's"), QStringLiteral("3/4's"),
                                          QStringLiteral("7/8's"), QStringLiteral("1 %")},
                                         3, panel),
                          "rgInterest", QRect(RightGroupX, 15, 150, 78),
                          QStringLiteral(" Click the radio button of the interest rate increment to use for "
                                         "calculations"));
    c.rgInterest->setItemIndex(m_panel.rgInterest);

    c.rgPayments = placed(new RadioGroup(QString(),
                                         {QStringLiteral("10"), QStringLiteral("25"), QStringLiteral("50"),
                                          QStringLiteral("75"), QStringLiteral("100"), QStringLiteral("125"),
                                          QStringLiteral("150"), QStringLiteral("175"), QStringLiteral("200")},
                                         3, panel),
                          "rgPayments", QRect(276, 15, 150, 78),
                          QStringLiteral(" Click the radio button of the payment increment to use for calculations"));
    c.rgPayments->setItemIndex(m_panel.rgPayments);
    c.rgPayments->hide();

    c.lblLeft = placed(new QLabel(QStringLiteral("Increment Loan Amounts By:"), panel), "lblLeft",
                       QRect(LeftGroupX, 2, 160, 13));
    c.lblRight = placed(new QLabel(QStringLiteral("Increment Interest Rates By:"), panel), "lblRight",
                        QRect(RightGroupX, 2, 160, 13));

    c.Label6 = placed(new QLabel(QStringLiteral("Term of Loan is"), panel), "Label6", QRect(194, 101, 90, 16));
    c.Label6->setFont(termFont());
    c.lblTerm = placed(new QLabel(m_panel.termLabel(), panel), "lblTerm", QRect(285, 101, 160, 16));
    c.lblTerm->setFont(termFont());
}

void TfrmMain::createGrid(QWidget *client)
{
    m_controls.grdLS = placed(new GridView(m_panel.grid, client), "grdLS",
                              QRect(0, ToolBarHeight + PanelHeight, ClientWidth, GridHeight), GridHints.at(0));
}

void TfrmMain::createActions()
{
    m_actions.print = new QAction(QStringLiteral("&Print"), this);
    m_actions.print->setStatusTip(hintOf(m_controls.btnPrint));
    m_actions.print->setEnabled(false);
    m_actions.reset = new QAction(QStringLiteral("&Reset"), this);
    m_actions.reset->setStatusTip(hintOf(m_controls.btnReset));
    m_actions.exit = new QAction(QStringLiteral("E&xit"), this);
    m_actions.exit->setStatusTip(hintOf(m_controls.btnExit));
    addActions({m_actions.print, m_actions.reset, m_actions.exit});
}

void TfrmMain::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(StatusBarHeight);
    auto *text = new QLabel(WelcomeText, bar);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    text->setFont(font);
    QPalette colours = text->palette();
    colours.setColor(QPalette::WindowText, colours.color(QPalette::Highlight));
    text->setPalette(colours);
    text->setObjectName(QStringLiteral("StatusBar1"));
    bar->addWidget(text, 1);
    m_controls.StatusBar1 = text;
}

void TfrmMain::createConnections()
{
    const Controls &c = m_controls;
    for (NumberEdit *edit : std::array<NumberEdit *, 6>{c.edtLoan, c.edtTerm, c.edtInterest, c.edtPayment,
                                                        c.edtTotalPaid, c.edtInterestPaid}) {
        connect(edit, &NumberEdit::left, this, [this, edit] { fieldLeft(edit); });
    }
    connect(c.cbFrequency, &QComboBox::editTextChanged, this, &TfrmMain::frequencyTextEdited);
    connect(c.cbFrequency, &FrequencyBox::left, this, [this] { fieldLeft(m_controls.cbFrequency); });

    connect(c.rgCalculate, &RadioGroup::clicked, this, &TfrmMain::rgCalculateClick);
    for (RadioGroup *group : {c.rgLoan, c.rgInterest, c.rgPayments})
        connect(group, &RadioGroup::clicked, this, [this, group](int index) { incrementClicked(group, index); });

    connect(c.grdLS, &GridView::clicked, this, &TfrmMain::grdLSClick);
    connect(c.grdLS, &GridView::mouseMoved, this, &TfrmMain::grdLSMouseMove);

    connect(c.btnPrint, &QToolButton::clicked, m_actions.print, &QAction::trigger);
    connect(c.btnReset, &QToolButton::clicked, m_actions.reset, &QAction::trigger);
    connect(c.btnExit, &QToolButton::clicked, m_actions.exit, &QAction::trigger);
    connect(m_actions.reset, &QAction::triggered, this, &TfrmMain::btnResetClick);
    connect(m_actions.exit, &QAction::triggered, this, &QWidget::close);
    connect(m_actions.print, &QAction::triggered, this, guard([this] { mnuFilePrintClick(); }));

    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &TfrmMain::focusWindowChanged);

    connect(&m_panel, &PanelModel::frequencyTextChanged, c.cbFrequency, &FrequencyBox::showText);
    connect(&m_panel, &PanelModel::termLabelChanged, c.lblTerm, &QLabel::setText);
    connect(&m_panel, &PanelModel::printingAllowedChanged, this, &TfrmMain::setPrintControlsEnabled);
}

void TfrmMain::createTabOrder()
{
    const Controls &c = m_controls;
    QList<QWidget *> chain{c.edtLoan, c.cbFrequency, c.edtTerm, c.edtInterest, c.edtPayment};
    for (RadioGroup *group : {c.rgInterest, c.rgLoan, c.rgPayments, c.rgCalculate}) {
        for (int i = 0; i < group->itemCount(); ++i)
            chain.append(group->item(i));
    }
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

void TfrmMain::FormCreate(const LoanInputs &start, const QString &frequencyText)
{
    setWindowTitle(QStringLiteral("Corvale, 1.7.03"));
    LoadInputs(start, frequencyText);
    m_failureHandler = InstallFailureHandler([this](const std::exception &failure) { AppOnException(failure); });
    // Called outside any event handler, so the failure boundary is here.
    try {
        RecalculateSpread(this);
    } catch (const std::exception &failure) {
        AppOnException(failure);
    }
}

void TfrmMain::LoadInputs(const LoanInputs &inputs, const QString &frequencyText)
{
    m_panel.CalculationMode = PaymentMode;
    m_panel.loanInputs = inputs;
    m_panel.setFrequencyText(frequencyText);
    // Only the list texts give a code here; "Constant" and unknown texts keep 0.
    m_panel.loanInputs.Frequency = FrequencyCodeFromLabel(frequencyText.toStdString()).value_or(0);
    m_panel.edtLoan.setValue(inputs.Loan);
    m_panel.edtInterest.setValue(inputs.Interest);
    m_panel.edtTerm.setValue(inputs.Term);
    m_panel.edtPayment.setValue(inputs.Payment);
    m_panel.LoanIncrementText = QStringLiteral(" ");
    m_panel.RateIncrementText = QStringLiteral(" ");
    m_panel.PaymentIncrementText = QStringLiteral(" ");
    AllowPrinting();
    m_panel.grid.RestoreHighlight();
}

void TfrmMain::RecalculateSpread(QObject *sender)
{
    corvale::RecalculateSpread(m_panel, sender == m_controls.cbFrequency);
}

void TfrmMain::fieldLeft(QObject *sender)
{
    if (!m_windowMovesFocus)
        RecalculateSpread(sender);
}

void TfrmMain::frequencyTextEdited(const QString &text)
{
    m_panel.setFrequencyText(text);
    RecalculateSpread(m_controls.cbFrequency);
}

void TfrmMain::incrementClicked(RadioGroup *group, int index)
{
    const Controls &c = m_controls;
    if (group == c.rgLoan)
        m_panel.rgLoan = index;
    else if (group == c.rgInterest)
        m_panel.rgInterest = index;
    else
        m_panel.rgPayments = index;
    RecalculateSpread(group);
}

void TfrmMain::moveFocusTo(QWidget *control)
{
    const QScopedValueRollback guard(m_windowMovesFocus, true);
    control->setFocus(Qt::OtherFocusReason);
}

void TfrmMain::rgCalculateClick()
{
    Controls &c = m_controls;
    const int mode = c.rgCalculate->itemIndex();
    if (mode < PaymentMode || mode > TermMode)
        return;
    m_panel.rgCalculate = mode;
    m_panel.CalculationMode = mode;

    struct Layout {
        NumberEdit *calculated;
        RadioGroup *left;
        RadioGroup *right;
        RadioGroup *hidden;
    };
    const std::array<Layout, 4> layouts{Layout{c.edtPayment, c.rgLoan, c.rgInterest, c.rgPayments},
                                        Layout{c.edtLoan, c.rgPayments, c.rgInterest, c.rgLoan},
                                        Layout{c.edtInterest, c.rgLoan, c.rgPayments, c.rgInterest},
                                        Layout{c.edtTerm, c.rgLoan, c.rgPayments, c.rgInterest}};
    const Layout &layout = layouts.at(static_cast<std::size_t>(mode));

    layout.hidden->hide();

    const QColor windowColour = palette().color(QPalette::Base);
    const std::array<std::pair<NumberEdit *, QString>, 4> inputs{
        std::pair<NumberEdit *, QString>{c.edtLoan, QStringLiteral("Enter Loan Amount")},
        {c.edtPayment, QStringLiteral("Enter Payment Amount")},
        {c.edtTerm, QStringLiteral("Enter Term in Number of Periods")},
        {c.edtInterest, QStringLiteral("Enter Interest Rate")}};
    for (const auto &[edit, inputHint] : inputs) {
        const bool calculated = edit == layout.calculated;
        edit->setBackground(calculated ? CalculatedColour : windowColour);
        edit->setReadOnly(calculated);
        edit->setFocusPolicy(calculated ? Qt::ClickFocus : Qt::StrongFocus);
        setHint(edit, calculated ? CalculatedHints.at(static_cast<std::size_t>(mode)) : inputHint);
    }

    layout.left->move(LeftGroupX, 14);
    layout.left->show();
    layout.right->move(RightGroupX, 14);
    layout.right->show();

    const auto incrementCaption = [&c](const RadioGroup *group) {
        if (group == c.rgLoan)
            return QStringLiteral("Increment Loan Amounts By");
        if (group == c.rgPayments)
            return QStringLiteral("Increment Payments By");
        return QStringLiteral("Increment Interest Rates By");
    };
    c.lblLeft->setText(incrementCaption(layout.left));
    c.lblRight->setText(incrementCaption(layout.right));

    moveFocusTo(mode == LoanMode ? static_cast<QWidget *>(c.edtTerm) : c.edtLoan);
    m_panel.grid.CleanGrid(mode);
    RecalculateSpread(c.rgCalculate);
}

void TfrmMain::btnResetClick()
{
    Controls &c = m_controls;
    if (c.rgCalculate->itemIndex() != PaymentMode) {
        c.rgCalculate->setItemIndex(PaymentMode);
        rgCalculateClick();
    }
    ResetInputs(m_panel);
    moveFocusTo(c.edtLoan);
    m_panel.grid.CleanGrid(m_panel.CalculationMode);
    RecalculateSpread(c.btnReset);
}

void TfrmMain::AppOnException(const std::exception &failure)
{
    if (m_handlingFailure) {
        // A failure while recovering from another: report it and stop here.
        reportFailure(failure);
        DisallowPrinting();
        return;
    }
    const QScopedValueRollback guard(m_handlingFailure, true);
    reportFailure(failure);
    if (dynamic_cast<const ArithmeticError *>(&failure)) {
        RestoreDefaultInputs(m_panel);
        moveFocusTo(m_panel.rgCalculate == LoanMode ? m_controls.edtPayment : m_controls.edtLoan);
        m_panel.grid.CleanGrid(m_panel.CalculationMode);
        try {
            RecalculateSpread(this);
        } catch (const std::exception &again) {
            reportFailure(again);
        }
    }
    DisallowPrinting();
}

void TfrmMain::reportFailure(const std::exception &failure)
{
    Dialogs::current().information(this, RecalculationFailureText(failure));
}

void TfrmMain::AllowPrinting()
{
    // The print controls follow the model's printingAllowedChanged.
    m_panel.AllowPrinting();
}

void TfrmMain::DisallowPrinting()
{
    // The print controls follow the model's printingAllowedChanged.
    m_panel.DisallowPrinting();
}

void TfrmMain::setPrintControlsEnabled(bool enabled)
{
    m_controls.btnPrint->setEnabled(enabled);
    m_actions.print->setEnabled(enabled);
}

void TfrmMain::UpdateLblTerm()
{
    m_panel.UpdateLblTerm();
}

void TfrmMain::AppOnHint(const QString &hint)
{
    m_controls.StatusBar1->setText(longHint(hint));
}

void TfrmMain::grdLSClick()
{
    m_panel.grid.RestoreHighlight();
    m_controls.grdLS->update();
}

void TfrmMain::grdLSMouseMove(const QPoint &)
{
    const int mode = m_controls.rgCalculate->itemIndex();
    if (mode < PaymentMode || mode > TermMode)
        return;
    const QString &hint = GridHints.at(static_cast<std::size_t>(mode));
    setHint(m_controls.grdLS, hint);
    AppOnHint(hint);
}

void TfrmMain::FormActivate()
{
    // A field left this way recalculates, as leaving it by mouse would.
    QWidget *target = m_panel.rgCalculate == LoanMode ? m_controls.edtPayment : m_controls.edtLoan;
    target->setFocus(Qt::OtherFocusReason);
}

void TfrmMain::setPrintForms(TQRPaymentChart *chart, TfrmPreview *preview)
{
    m_chart = chart;
    m_preview = preview;
    if (m_chart)
        m_chart->QRPrinter.onPreview = [this](report::ReportPrinter &printer) { MyPreview(printer); };
}

void TfrmMain::mnuFilePrintClick()
{
    if (!m_chart)
        return;
    // The print button takes no focus: a field still being typed into is
    // taken as left, so the chart prints the inputs the user sees.
    if (auto *edit = qobject_cast<NumberEdit *>(focusWidget()))
        fieldLeft(edit);
    m_chart->preview(ChartSnapshot(m_panel), this);
}

void TfrmMain::MyPreview(report::ReportPrinter &printer)
{
    if (m_preview)
        m_preview->ShowModal(printer);
}

bool TfrmMain::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::StatusTip:
        AppOnHint(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    case QEvent::WindowActivate: {
        const bool handled = QMainWindow::event(event);
        if (!m_activatedOnce || m_returnsFromWindow)
            FormActivate();
        m_activatedOnce = true;
        m_returnsFromWindow = false;
        return handled;
    }
    default:
        return QMainWindow::event(event);
    }
}

void TfrmMain::focusWindowChanged(QWindow *window)
{
    if (!window) {
        m_returnsFromWindow = false;
        return;
    }
    if (window == windowHandle())
        return;
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto owner = std::find_if(windows.cbegin(), windows.cend(),
                                    [window](const QWidget *w) { return w->windowHandle() == window; });
    m_returnsFromWindow = owner == windows.cend() || !qobject_cast<const QMessageBox *>(*owner);
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_centred)
        return;
    m_centred = true;
    if (const QScreen *screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

} // namespace corvale

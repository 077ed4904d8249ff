#include "update/WUpdate.h"

#include "config/BuildSettings.h"
#include "ui/Dialogs.h"
#include "ui/Failures.h"
#include "update/VersionPage.h"
#include "update/WebFileInfo.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

#include <array>
#include <utility>

namespace corvale {

namespace {

const QColor Blue(0, 0, 255);
const QColor Red(255, 0, 0);
const QColor Silver(192, 192, 192);
const QColor Black(0, 0, 0);
const QString StatusUnknown = QStringLiteral("Status Unknown");
constexpr int LabelHeight = 15;

QFont windowFont(bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    font.setBold(bold);
    return font;
}

void setColour(QLabel *label, const QColor &colour)
{
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
}

QLabel *label(QWidget *parent, const char *name, const QString &text, const QRect &place,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *result = new QLabel(text, parent);
    result->setObjectName(QLatin1String(name));
    result->setGeometry(place);
    result->setAlignment(alignment);
    // Values come from a web server: never rich text.
    result->setTextFormat(Qt::PlainText);
    setColour(result, Black);
    return result;
}

// A caption that ends at `right`, as the values start a few pixels after it.
QLabel *caption(QWidget *parent, const char *name, const QString &text, int top, int right = 150)
{
    return label(parent, name, text, QRect(right - 160, top, 160, LabelHeight), Qt::AlignRight | Qt::AlignVCenter);
}

QLabel *value(QWidget *parent, const char *name, const QString &text, int left, int top, const QColor &colour,
              int width = 240)
{
    QLabel *result = label(parent, name, text, QRect(left, top, width, LabelHeight));
    setColour(result, colour);
    return result;
}

// A globe with an arrow coming down from it: fetching something new. Drawn
// on the right, clear of the longest value beside it.
QPixmap wizardPicture()
{
    QPixmap picture(144, 155);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF globe(64, 10, 74, 74);
    QRadialGradient sea(globe.center() - QPointF(12, 12), 52);
    sea.setColorAt(0, QColor(120, 180, 255));
    sea.setColorAt(1, QColor(20, 70, 170));
    painter.setPen(QPen(QColor(10, 40, 110), 1.5));
    painter.setBrush(sea);
    painter.drawEllipse(globe);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(200, 225, 255), 1));
    painter.drawEllipse(globe.adjusted(20, 0, -20, 0));
    painter.drawLine(QPointF(globe.center().x(), globe.top()), QPointF(globe.center().x(), globe.bottom()));
    painter.drawLine(QPointF(globe.left(), globe.center().y()), QPointF(globe.right(), globe.center().y()));

    const qreal x = globe.center().x();
    QPainterPath arrow;
    arrow.moveTo(x - 10, 78);
    arrow.lineTo(x + 10, 78);
    arrow.lineTo(x + 10, 104);
    arrow.lineTo(x + 24, 104);
    arrow.lineTo(x, 128);
    arrow.lineTo(x - 24, 104);
    arrow.lineTo(x - 10, 104);
    arrow.closeSubpath();
    painter.setPen(QPen(QColor(0, 90, 0), 1.5));
    painter.setBrush(QColor(40, 170, 60));
    painter.drawPath(arrow);

    painter.setPen(QPen(QColor(90, 90, 90), 2));
    painter.setBrush(QColor(225, 225, 225));
    painter.drawRoundedRect(QRectF(x - 40, 132, 80, 16), 3, 3);
    return picture;
}

enum class ButtonPicture { Check, Retrieve, Close };

QIcon buttonIcon(ButtonPicture kind)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case ButtonPicture::Check:
        painter.setPen(QPen(QColor(20, 70, 170), 2));
        painter.drawEllipse(QRectF(2, 2, 8, 8));
        painter.drawLine(QPointF(9, 9), QPointF(14, 14));
        break;
    case ButtonPicture::Retrieve: {
        QPainterPath arrow;
        arrow.moveTo(6, 1);
        arrow.lineTo(10, 1);
        arrow.lineTo(10, 7);
        arrow.lineTo(14, 7);
        arrow.lineTo(8, 14);
        arrow.lineTo(2, 7);
        arrow.lineTo(6, 7);
        arrow.closeSubpath();
        painter.setPen(QPen(QColor(0, 90, 0), 1));
        painter.setBrush(QColor(40, 170, 60));
        painter.drawPath(arrow);
        break;
    }
    case ButtonPicture::Close:
        painter.setPen(QPen(QColor(190, 20, 20), 2.5));
        painter.drawLine(QPointF(3, 3), QPointF(13, 13));
        painter.drawLine(QPointF(13, 3), QPointF(3, 13));
        break;
    }
    return QIcon(pixmap);
}

// The hourglass for the whole screen while a check runs, given back once.
class WaitCursor final {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { restore(); }
    Q_DISABLE_COPY_MOVE(WaitCursor)
    void restore()
    {
        if (std::exchange(m_on, false))
            QGuiApplication::restoreOverrideCursor();
    }

private:
    bool m_on = true;
};

} // namespace

TfrmUpdate::TfrmUpdate(TWebFileInfo &webFileInfo, QWidget *parent)
    : QDialog(parent)
    , m_webFileInfo(webFileInfo)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("%1's Update Wizard").arg(QLatin1String(build::MakerBrand)));
    setFont(windowFont());
    setFixedSize(ClientWidth, ClientHeight);
    createPanel();
    createButtons();
    createConnections();
    FormCreate();
}

TfrmUpdate::~TfrmUpdate() = default;

void TfrmUpdate::createPanel()
{
    Controls &c = m_controls;
    // A lowered outer bevel round a raised inner one.
    auto *outer = new QFrame(this);
    outer->setObjectName(QStringLiteral("Panel1"));
    outer->setGeometry(6, 6, 399, 186);
    outer->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    outer->setLineWidth(1);
    auto *panel = new QFrame(outer);
    panel->setGeometry(1, 1, 397, 184);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    c.Panel1 = outer;

    // Positions on the panel count from its outer edge.
    auto *p = new QWidget(outer);
    p->setGeometry(0, 0, 399, 186);

    c.Image1 = new QLabel(p);
    c.Image1->setObjectName(QStringLiteral("Image1"));
    c.Image1->setGeometry(238, 25, 144, 155);
    c.Image1->setPixmap(wizardPicture());

    c.Label7 = label(p, "Label7", QStringLiteral("Current Application"), QRect(17, 14, 200, LabelHeight));
    c.Label7->setFont(windowFont(true));

    c.Label1 = caption(p, "Label1", QStringLiteral("Application Name:"), 34);
    c.lblApplicationName = value(p, "lblApplicationName", QLatin1Char(' ') + QLatin1String(build::ApplicationTitle), 156, 34, Blue);
    c.Label2 = caption(p, "Label2", QStringLiteral("Developer:"), 53);
    c.lblDeveloper = value(p, "lblDeveloper", QLatin1Char(' ') + QLatin1String(build::Maker), 156, 53, Blue);
    c.Label8 = caption(p, "Label8", QStringLiteral("Your Current Version:"), 72);
    c.lblCurrentVersion = value(p, "lblCurrentVersion", QStringLiteral(" Current Version"), 156, 72, Blue);
    c.Label10 = caption(p, "Label10", QStringLiteral("Current Compile Date:"), 91);
    c.lblCurrentCompileDate
        = value(p, "lblCurrentCompileDate", QStringLiteral(" Current Compile Date"), 156, 91, Blue);

    c.Label5 = caption(p, "Label5", QStringLiteral("Online Information:"), 96, 332);
    c.lblReadMe = value(p, "lblReadMe", StatusUnknown, 339, 96, Silver, 250);
    c.Label6 = caption(p, "Label6", QStringLiteral("Download URL:"), 115, 332);
    c.lblURL = value(p, "lblURL", StatusUnknown, 339, 115, Silver, 250);
    for (QLabel *hidden : {c.Label5, c.lblReadMe, c.Label6, c.lblURL})
        hidden->hide();

    c.lblUpdateStatus = label(p, "lblUpdateStatus", QStringLiteral("Update Status:  Unknown"),
                              QRect(17, 123, 220, LabelHeight));
    c.lblUpdateStatus->setFont(windowFont(true));

    c.Label4 = caption(p, "Label4", QStringLiteral("Newest Version on Server:"), 145);
    c.lblVersion = value(p, "lblVersion", StatusUnknown, 157, 145, Silver);
    c.Label3 = caption(p, "Label3", QStringLiteral("New Version Compile Date:"), 163);
    c.lblDate = value(p, "lblDate", StatusUnknown, 157, 163, Silver);
}

void TfrmUpdate::createButtons()
{
    Controls &c = m_controls;
    const auto button = [this](const char *name, const QString &text, const QString &hint, const QRect &place,
                               ButtonPicture picture) {
        auto *result = new QPushButton(buttonIcon(picture), text, this);
        result->setObjectName(QLatin1String(name));
        result->setGeometry(place);
        result->setToolTip(hint);
        result->setStatusTip(hint);
        result->setAutoDefault(false);
        return result;
    };
    c.btnCheckForUpdate = button("btnCheckForUpdate", QStringLiteral("Check for &Update"),
                                 QStringLiteral(" Check for Update ..."), QRect(6, 194, 133, 25),
                                 ButtonPicture::Check);
    c.btnRetrieveUpdate = button("btnRetrieveUpdate", QStringLiteral(" &Retrieve Update"),
                                 QStringLiteral(" Retrieve Update ..."), QRect(140, 194, 127, 25),
                                 ButtonPicture::Retrieve);
    c.btnClose = button("btnClose", QStringLiteral(" &Close Update Wizard"), QStringLiteral("Close Update Center"),
                        QRect(268, 194, 137, 25), ButtonPicture::Close);
    c.btnCheckForUpdate->hide();
    c.btnRetrieveUpdate->hide();
    c.btnClose->setDefault(true);
}

void TfrmUpdate::createConnections()
{
    const Controls &c = m_controls;
    connect(c.btnCheckForUpdate, &QPushButton::clicked, this, guard([this] { CheckUpdate(); }));
    connect(c.btnRetrieveUpdate, &QPushButton::clicked, this, guard([this] { RetrieveUpdate(); }));
    connect(c.btnClose, &QPushButton::clicked, this, guard([this] { CloseUpdateCenter(); }));
}

void TfrmUpdate::FormCreate()
{
    m_controls.lblCurrentVersion->setText(QLatin1String(build::Version));
    m_controls.lblCurrentCompileDate->setText(QLatin1String(build::CompileDate));
}

void TfrmUpdate::CheckUpdate()
{
    WaitCursor hourglass;
    if (!m_webFileInfo.GetInfo()) {
        hourglass.restore();
        Dialogs::current().message(this, Dialogs::Icon::Plain, QLatin1String(build::ApplicationTitle),
                                   QStringLiteral("Get Info failed due to:\r\n") + ShownText(m_webFileInfo.LastError()));
        return;
    }
    const Controls &c = m_controls;
    c.lblUpdateStatus->setText(QStringLiteral("Update Information"));
    setColour(c.lblUpdateStatus, Red);
    const std::array<std::pair<QLabel *, QString>, 4> results{{
        {c.lblDate, ShownText(m_webFileInfo.ProductDateStr())},
        {c.lblVersion, ShownText(m_webFileInfo.ProductVersion())},
        {c.lblReadMe, ShownText(m_webFileInfo.ProductReadMe())},
        {c.lblURL, ShownText(m_webFileInfo.DownloadURL())},
    }};
    for (const auto &[shown, text] : results) {
        setColour(shown, Blue);
        shown->setText(text);
    }
    if (IsUpdateAvailable())
        c.btnRetrieveUpdate->show();
    else
        c.lblUpdateStatus->setText(QStringLiteral("No Updated Version Available"));
}

bool TfrmUpdate::IsUpdateAvailable() const
{
    return IsNewer(QLatin1String(build::Version), m_controls.lblVersion->text(), TWfiVersionFormat::wfivBuildNumber);
}

void TfrmUpdate::RetrieveUpdate()
{
    if (m_webFileInfo.Active())
        m_webFileInfo.GetUpdate();
}

void TfrmUpdate::CloseUpdateCenter()
{
    close();
}

bool TfrmUpdate::event(QEvent *event)
{
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate && !m_checkedThisShowing) {
        m_checkedThisShowing = true;
        // After the activation is done, so that the check's own windows
        // do not open inside it.
        QTimer::singleShot(0, this, guard([this] { CheckUpdate(); }));
    }
    return handled;
}

void TfrmUpdate::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    m_checkedThisShowing = false;
}

} // namespace corvale

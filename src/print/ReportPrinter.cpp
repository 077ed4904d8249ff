#include "print/ReportPrinter.h"

#include "config/BuildSettings.h"
#include "print/ProgressWindow.h"

#include "files/SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <optional>
#include <utility>

namespace corvale::report {

namespace {

constexpr double PointsPerInch = 72.0;

QString fileProblem(const QString &fileName, const QString &reason)
{
    return QStringLiteral("The file \"%1\" cannot be written: %2").arg(QDir::toNativeSeparators(fileName), reason);
}

} // namespace

QString StartFailureText(const QPrinter &printer)
{
    const QString file = printer.outputFileName();
    if (!file.isEmpty()) {
        const QFileInfo folder(QFileInfo(file).absolutePath());
        const QString reason = !folder.isDir()        ? QStringLiteral("its folder does not exist")
                               : !folder.isWritable() ? QStringLiteral("its folder cannot be written to")
                                                      : QStringLiteral("printing did not start");
        return fileProblem(file, reason) + QStringLiteral(".\rChoose another file in Setup, or use Save PDF.");
    }
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        return QStringLiteral("No printer is installed. Use Save PDF, or choose Print to File (PDF) in Setup.");
    if (printer.printerName().isEmpty())
        return QStringLiteral("No printer is chosen. Choose one in Setup, or use Save PDF.");
    return QStringLiteral("The printer \"%1\" cannot print. Choose another printer in Setup, or use Save PDF.")
        .arg(printer.printerName());
}

QSizeF PaperSize(const QPrinter &printer)
{
    const QRectF paper = printer.pageLayout().fullRect(QPageLayout::Point);
    return paper.size() * (UnitsPerInch / PointsPerInch);
}

bool PaintPages(QPainter &painter, QPagedPaintDevice &device, const PageStore &pages, GenerationMonitor *monitor)
{
    const double scale = device.logicalDpiX() / UnitsPerInch;
    const double scaleY = device.logicalDpiY() / UnitsPerInch;
    for (std::size_t index = 0; index < pages.size(); ++index) {
        if (monitor && !monitor->carryOn())
            return false;
        if (index > 0 && !device.newPage())
            throw PrintError("A new page could not be started.");
        painter.save();
        painter.scale(scale, scaleY);
        ReplayPage(painter, pages[index]);
        painter.restore();
    }
    return true;
}

void WritePdf(const PageStore &pages, const QString &fileName, const QString &title)
{
    // Written beside the target and renamed over it only when complete; a
    // device, FIFO, socket or folder at the name is refused, never replaced.
    std::optional<AtomicFile> file;
    try {
        file.emplace(fileName);
    } catch (const FileError &error) {
        throw PrintError(fileProblem(fileName, QString::fromUtf8(error.what())).toStdString());
    }
    {
        QPdfWriter writer(&file->device());
        writer.setTitle(title);
        writer.setCreator(QLatin1String(build::ApplicationTitle));
        const QSizeF size = pages.empty() ? QSizeF(816, 1056) : pages.front().size;
        writer.setPageLayout(QPageLayout(QPageSize(size * (PointsPerInch / UnitsPerInch), QPageSize::Point),
                                         QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        if (!painter.begin(&writer))
            throw PrintError(fileProblem(fileName, QStringLiteral("the PDF writer did not start")).toStdString());
        PaintPages(painter, writer, pages);
        if (!painter.end())
            throw PrintError(fileProblem(fileName, QStringLiteral("the PDF writer failed")).toStdString());
    }
    try {
        file->commit();
    } catch (const FileError &error) {
        throw PrintError(fileProblem(fileName, QString::fromUtf8(error.what())).toStdString());
    }
}

ReportPrinter::ReportPrinter() = default;
ReportPrinter::~ReportPrinter() = default;

QPrinter &ReportPrinter::printer()
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // Positions are measured from the paper's edge on every device.
        m_printer->setFullPage(true);
        m_printer->setDocName(documentName());
    }
    return *m_printer;
}

void ReportPrinter::setPages(PageStore pages, const QString &title)
{
    m_pages = std::move(pages);
    m_title = title;
}

bool ReportPrinter::preview(Report &report, QWidget *parent)
{
    QPrinter &device = printer();
    device.setPageOrientation(report.settings.portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    std::optional<PageStore> pages;
    {
        ProgressWindow progress(progressCaption, QStringLiteral("Preparing report ") + report.settings.title,
                                progressDelay, parent);
        pages = report.generate(PaperSize(device), &progress);
    }
    if (!pages)
        return false;
    setPages(std::move(*pages), report.settings.title);
    device.setDocName(documentName());
    // The stored pages go however the preview ends.
    struct Discard {
        ReportPrinter &printer;
        ~Discard() { printer.setPages({}, QString()); }
    } discard{*this};
    if (onPreview)
        onPreview(*this);
    return true;
}

bool ReportPrinter::print(QWidget *parent)
{
    QPrinter &device = printer();
    device.setDocName(documentName());
    // Setup offers landscape, but pages laid out upright print upright.
    if (!m_pages.empty()) {
        const QSizeF page = m_pages.front().size;
        device.setPageOrientation(page.width() > page.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    bool finished = false;
    try {
        ProgressWindow progress(progressCaption, QStringLiteral("Printing report ") + m_title, progressDelay,
                                parent);
        QPainter painter;
        if (!painter.begin(&device))
            throw PrintError(StartFailureText(device).toStdString());
        if (PaintPages(painter, device, m_pages, &progress)) {
            if (!painter.end())
                throw PrintError("The printer did not finish the job.");
            finished = true;
        } else {
            device.abort();
            painter.end();
        }
    } catch (...) {
        leavePrinterIdle();
        throw;
    }
    return finished;
}

void ReportPrinter::leavePrinterIdle()
{
    if (!m_printer || m_printer->printerState() != QPrinter::Active)
        return;
    // A job that failed to start leaves Qt's printer marked active for good:
    // it then refuses every later choice. A fresh one takes the choices over.
    const QPrinter &old = *m_printer;
    auto fresh = std::make_unique<QPrinter>(QPrinter::HighResolution);
    fresh->setFullPage(true);
    if (!old.printerName().isEmpty())
        fresh->setPrinterName(old.printerName());
    fresh->setOutputFileName(old.outputFileName());
    fresh->setPageLayout(old.pageLayout());
    fresh->setCopyCount(old.copyCount());
    fresh->setCollateCopies(old.collateCopies());
    fresh->setColorMode(old.colorMode());
    fresh->setDuplex(old.duplex());
    fresh->setPageOrder(old.pageOrder());
    fresh->setDocName(old.docName());
    m_printer = std::move(fresh);
}

void ReportPrinter::writePdf(const QString &fileName) const
{
    WritePdf(m_pages, fileName, m_title);
}

} // namespace corvale::report

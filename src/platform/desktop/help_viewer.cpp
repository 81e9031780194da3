// The help window over QTextBrowser: topics served from the help bundle in memory, links
// followed only between topics, Back, and a search page made from the topics' text.
#include "platform/desktop/help_viewer.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <span>
#include <system_error>

#include "platform/windows/prompter.h"
#include "platform/windows/qt_internal.h"
#include "platform/desktop/testing.h"

namespace ardeko::platform {

namespace {

namespace fs = std::filesystem;

constexpr const char* kWindowTitle = "Ardeko Help";
// A help file is a few hundred kilobytes; a stray huge file must not stall the program.
constexpr qint64 kMaxHelpBytes = 4 * 1024 * 1024;
constexpr int kClearOfMenuBar = 30;
// follow and loadResource both compare against this scheme, so a web or file address in a topic
// neither opens nor loads.
const QString kScheme = QStringLiteral("help");
// Reserved for the generated results: parseBundle refuses a bundle with a topic of this name,
// since loadResource would answer with search results in its place.
const QString kSearchPage = QStringLiteral("search.html");

// One topic. html is kept as the bundle has it, while title and text are worked out from it once
// at load, so that a search need not parse HTML again.
struct Page {
    QString name;
    QString html;
    QString title;
    QString text;
};

// All or nothing: a wrong first line, a malformed or repeated topic line, stray text before the
// first topic or no topic at all gives nullopt. A returned list therefore has at least one page,
// and showContents and searchResultsHtml rely on that when they take the front one as the
// contents.
std::optional<std::vector<Page>> parseBundle(const QString& bundle)
{
    // Names are limited to lower case, digits and underscores, so they can go into links and URLs
    // unescaped: "first_steps.html" passes, "Intro.html" fails the bundle.
    static const QRegularExpression topicLine(
        QStringLiteral("^<!-- topic ([a-z0-9_]+\\.html) -->$"));
    const QStringList lines = bundle.split(u'\n');
    if (lines.isEmpty() || lines.front().trimmed() != QStringLiteral("<!-- Ardeko help -->"))
        return std::nullopt;
    std::vector<Page> pages;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // The trimmed copy only decides what kind of line this is, so indentation or a carriage
        // return does not hide a topic line. The topic's html gets the untrimmed line.
        const QString line = lines[i].trimmed();
        if (line.startsWith(QStringLiteral("<!-- topic"))) {
            const QRegularExpressionMatch match = topicLine.match(line);
            // A line that starts like a topic line but does not match fails the whole bundle;
            // otherwise its topic would silently become part of the one before.
            if (!match.hasMatch() || match.captured(1) == kSearchPage) return std::nullopt;
            const QString name = match.captured(1);
            if (std::any_of(pages.begin(), pages.end(), [&](const Page& p) { return p.name == name; }))
                return std::nullopt;
            pages.push_back({name, {}, {}, {}});
        } else if (!pages.empty()) {
            pages.back().html += lines[i] + u'\n';
        } else if (!line.isEmpty()) {
            return std::nullopt;  // text before the first topic
        }
    }
    if (pages.empty()) return std::nullopt;
    // Titles and text wait until the html is complete, as a topic's lines arrive one by one above.
    for (Page& page : pages) {
        QTextDocument document;
        document.setHtml(page.html);
        page.title = document.metaInformation(QTextDocument::DocumentTitle);
        if (page.title.isEmpty()) page.title = page.name;
        // Runs of spaces and line breaks become single spaces, so an excerpt cut from this text
        // reads as one line.
        page.text = document.toPlainText().simplified();
    }
    return pages;
}

std::optional<std::vector<Page>> loadBundle(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // One byte more than the limit is asked for, to tell a file of exactly 4194304 bytes, which is
    // accepted, from a longer one, which is refused without being read to its end.
    const QByteArray bytes = file.read(kMaxHelpBytes + 1);
    if (bytes.size() > kMaxHelpBytes) return std::nullopt;
    return parseBundle(QString::fromUtf8(bytes));
}

// The first regular file wins, in this order: the program's folder, the installed data folder, the
// current directory.
std::optional<fs::path> findHelpFile(const std::string& helpFile)
{
    const fs::path besideProgram = fs::path(QCoreApplication::applicationDirPath().toStdString());
    // With an error code the file system calls report a missing folder or an unreadable current
    // directory here instead of throwing, and the search goes on.
    std::error_code error;
    // An installed program keeps its data in share/ardeko beside its bin folder.
    const fs::path installed = besideProgram.parent_path() / "share" / "ardeko";
    for (const fs::path& directory : {besideProgram, installed, fs::current_path(error)}) {
        const fs::path candidate = directory / helpFile;
        if (fs::is_regular_file(candidate, error)) return candidate;
    }
    return std::nullopt;
}

// Gives "help:intro.html", without slashes, so that path() returns the bare name that
// HelpBrowser::page looks up.
QUrl topicUrl(const QString& name) { return QUrl(kScheme + u':' + name); }

// The words of a query or a text, lower case.
QStringList wordsOf(const QString& text)
{
    // "Record, play!" becomes "record" and "play". Empty parts are skipped, so a query of blanks
    // or punctuation gives an empty list.
    static const QRegularExpression nonWord(QStringLiteral("[^\\w]+"));
    return text.toLower().split(nonWord, Qt::SkipEmptyParts);
}

// Where word begins a word of text (text in lower case); -1 when it does nowhere.
qsizetype findWordStart(const QString& text, const QString& word, qsizetype from = 0)
{
    // Only the character before a match is checked, so a longer word counts too. In "prerecord
    // record" the match at 3 follows a letter and is passed over, and the one at 10 is returned.
    for (qsizetype at = text.indexOf(word, from); at >= 0; at = text.indexOf(word, at + 1))
        if (at == 0 || !text[at - 1].isLetterOrNumber()) return at;
    return -1;
}

int countWordStarts(const QString& text, const QString& word)
{
    int count = 0;
    for (qsizetype at = findWordStart(text, word); at >= 0; at = findWordStart(text, word, at + 1))
        ++count;
    return count;
}

// About a line of the text around at, in whole words.
QString excerpt(const QString& text, qsizetype at)
{
    constexpr qsizetype kAround = 60;
    // Both ends are first clamped to the text, then moved outwards to the nearest space. For a
    // word at 100 in a text of 500 the piece starts from 40 to 160 and grows until no word is cut.
    qsizetype start = std::max<qsizetype>(0, at - kAround);
    qsizetype end = std::min(text.size(), at + kAround);
    while (start > 0 && !text[start - 1].isSpace()) --start;
    while (end < text.size() && !text[end].isSpace()) ++end;
    // Escaping comes after the cut: done before, it would shift the offsets and the cut could
    // split an entity such as &amp;.
    QString piece = text.mid(start, end - start).toHtmlEscaped();
    if (start > 0) piece.prepend(QStringLiteral("… "));
    if (end < text.size()) piece.append(QStringLiteral(" …"));
    return piece;
}

// The search results: every topic but the contents whose text holds each word at the start of a word
// ("record" finds "Recording"), the topic most about them first.
QString searchResultsHtml(const std::vector<Page>& pages, const QString& query)
{
    const QStringList words = wordsOf(query);
    // page points into the caller's list, which must stay unchanged while the hits are in use.
    // firstAt is where the first query word starts and becomes the middle of the excerpt.
    struct Hit {
        const Page* page;
        double score;
        qsizetype firstAt;
    };
    std::vector<Hit> hits;
    // The contents page names every topic; it is always one click away.
    for (const Page& page : std::span(pages).subspan(1)) {
        const QString text = page.text.toLower();
        const QString title = page.title.toLower();
        // Two mentions in 4000 characters and one in the title give 0.5 + 100 = 100.5, ahead of
        // three mentions in 200 characters, which give 15.
        double score = 0;
        // Without words nothing may match; the loop below would otherwise leave this true for each
        // topic, and words.front() would be taken from an empty list.
        bool all = !words.isEmpty();
        for (const QString& word : words) {
            const int inText = countWordStarts(text, word);
            // Leaving here also keeps the division below from a zero size, since a topic with a
            // mention has text.
            if (inText == 0) {
                all = false;
                break;
            }
            // Mentions per thousand characters, so a short topic about the word comes
            // before a long one that lists it; a word of the title counts most.
            score += 1000.0 * inText / text.size() + 100.0 * countWordStarts(title, word);
        }
        if (all) hits.push_back({&page, score, findWordStart(text, words.front())});
    }
    // A stable sort keeps topics of equal score in the order of the bundle.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const Hit& a, const Hit& b) { return a.score > b.score; });

    // The query is the user's text and goes into HTML, so it is escaped before use.
    const QString quoted = u'"' + query.simplified().toHtmlEscaped() + u'"';
    QString html = QStringLiteral("<html><head><title>Search</title></head><body>");
    html += QStringLiteral("<h1>Topics with %1</h1>").arg(quoted);
    if (hits.empty()) {
        // Both values go in with one arg call, so a "%2" typed in the query is not taken for a
        // place to fill.
        html += QStringLiteral("<p>No topic contains %1. Try another word, or go to the "
                               "<a href=\"%2\">contents</a>.</p>")
                    .arg(quoted, pages.front().name);
    } else {
        html += QStringLiteral("<p>%1 found:</p>")
                    .arg(hits.size() == 1 ? QStringLiteral("One topic")
                                          : QStringLiteral("%1 topics").arg(hits.size()));
        for (const Hit& hit : hits)
            html += QStringLiteral("<p><a href=\"%1\">%2</a><br>%3</p>")
                        .arg(hit.page->name, hit.page->title.toHtmlEscaped(),
                             excerpt(hit.page->text, hit.firstAt));
    }
    return html + QStringLiteral("</body></html>");
}

// Serves the topics from memory; nothing is ever read from a file or the network.
class HelpBrowser final : public QTextBrowser {
public:
    explicit HelpBrowser(QWidget* parent) : QTextBrowser(parent)
    {
        // The navy of the tool windows' captions, and their pale yellow for table heads.
        document()->setDefaultStyleSheet(QStringLiteral(
            "h1, h2 { color: #000080; } th { background-color: #ffffbf; } dt { margin-top: 4px; }"));
        // Stops QTextBrowser from opening a clicked link by itself. The click still arrives as
        // anchorClicked, and follow decides.
        setOpenLinks(false);
        connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) { follow(link); });
    }

    // The list must not be empty, as showContents takes its front page. Pointers from page() end
    // here, and the page on screen stays as it was until showContents runs.
    void setPages(std::vector<Page> pages) { pages_ = std::move(pages); }
    const Page* page(const QString& name) const
    {
        const auto it = std::find_if(pages_.begin(), pages_.end(),
                                     [&](const Page& p) { return p.name == name; });
        return it == pages_.end() ? nullptr : &*it;
    }

    void showContents()
    {
        const QUrl contents = topicUrl(pages_.front().name);
        // setSource does not load again a page that is already shown, so after setPages the old
        // contents would stay; reload fetches the new ones.
        if (source() == contents)
            reload();
        else
            setSource(contents, QTextDocument::HtmlResource);
    }

    void follow(const QUrl& link)
    {
        // From "help:contents.html" the link "record.html" becomes "help:record.html". A link that
        // leads to no known topic is ignored without a message.
        const QUrl target = link.isRelative() ? source().resolved(link) : link;
        if (target.scheme() == kScheme && page(target.path()))
            setSource(target, QTextDocument::HtmlResource);
    }

    void search(const QString& query)
    {
        if (wordsOf(query).isEmpty()) return;
        // The search is an address like a topic's, so it joins the history: Back can return to it,
        // and loadResource rebuilds the results from the query.
        QUrl url = topicUrl(kSearchPage);
        url.setQuery(QUrlQuery({{QStringLiteral("q"), query.simplified()}}));
        setSource(url, QTextDocument::HtmlResource);
    }

    // QTextBrowser asks here for what it shows. The base class is not called, because it would
    // look for files; images and style sheets get an empty answer.
    QVariant loadResource(int type, const QUrl& name) override
    {
        if (type != QTextDocument::HtmlResource || name.scheme() != kScheme || pages_.empty())
            return {};
        if (name.path() == kSearchPage)
            return searchResultsHtml(pages_, QUrlQuery(name).queryItemValue(QStringLiteral("q"),
                                                                            QUrl::FullyDecoded));
        const Page* found = page(name.path());
        return found ? QVariant(found->html) : QVariant();
    }

private:
    std::vector<Page> pages_;
};

class HelpWindow final : public QWidget {
public:
    HelpWindow()
    {
        // Closing deletes the window, which clears the pointer in helpWindow(), so the next
        // showHelpContents builds a new one.
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(QString::fromUtf8(kWindowTitle));
        auto* contents = new QPushButton(QStringLiteral("&Contents"));
        back_ = new QPushButton(QStringLiteral("&Back"));
        field_ = new QLineEdit;
        field_->setPlaceholderText(QStringLiteral("Find topics by word"));
        field_->setClearButtonEnabled(true);
        auto* find = new QPushButton(QStringLiteral("&Find"));
        browser_ = new HelpBrowser(this);

        auto* bar = new QHBoxLayout;
        bar->addWidget(contents);
        bar->addWidget(back_);
        bar->addWidget(field_, 1);
        bar->addWidget(find);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(6, 6, 6, 6);
        layout->addLayout(bar);
        layout->addWidget(browser_, 1);

        // There is no history yet; from here on backwardAvailable switches the button.
        back_->setEnabled(false);
        connect(browser_, &QTextBrowser::backwardAvailable, back_, &QWidget::setEnabled);
        connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
        connect(contents, &QPushButton::clicked, browser_, &HelpBrowser::showContents);
        connect(field_, &QLineEdit::returnPressed, this, [this] { search(); });
        connect(find, &QPushButton::clicked, this, [this] { search(); });
        resize(470, 420);
    }

    HelpBrowser& browser() { return *browser_; }
    QLineEdit& field() { return *field_; }
    QPushButton& back() { return *back_; }
    void search() { browser_->search(field_->text()); }

private:
    HelpBrowser* browser_ = nullptr;
    QPushButton* back_ = nullptr;
    QLineEdit* field_ = nullptr;
};

// The one help window, or null. Returned by reference so that showHelpContents can store a new
// window in it.
QPointer<HelpWindow>& helpWindow()
{
    static QPointer<HelpWindow> window;
    return window;
}

void helpFileBox(const std::string& text) { messageBox("Help", text, Icon::Information); }

}  // namespace

std::optional<std::vector<HelpTopic>> readHelpFile(const std::string& path)
{
    const std::optional<std::vector<Page>> pages = loadBundle(path);
    if (!pages) return std::nullopt;
    std::vector<HelpTopic> topics;
    for (const Page& page : *pages)
        topics.push_back({page.name.toStdString(), page.title.toStdString(), page.text.toStdString()});
    return topics;
}

bool showHelpContents(const std::string& helpFile)
{
    const std::optional<fs::path> path = findHelpFile(helpFile);
    if (!path) {
        helpFileBox("Cannot find the help file " + helpFile +
                    ". It must be next to the program or in the current directory.");
        return false;
    }
    // The file is found and read anew on each call, and before the window is touched, so a failure
    // leaves help that is already open as it was.
    std::optional<std::vector<Page>> pages = loadBundle(path->string());
    if (!pages) {
        helpFileBox("The help file " + path->string() +
                    " cannot be read: it is damaged or is not a help file of this program.");
        return false;
    }

    QPointer<HelpWindow>& window = helpWindow();
    if (!window) {
        // A window of its own rather than the main window's child: the modal guard
        // disables the main window, and would disable the help with it.
        window = new HelpWindow;
        if (QWidget* main = detail::mainWindowWidget()) {
            // The help window has no parent to close it, so it is tied to the main window's end
            // here.
            QObject::connect(main, &QObject::destroyed, window, &QWidget::close);
            // Beside the editor, at the right, clear of its menu bar.
            const QRect screen = main->screen()->availableGeometry();
            // right() is the last column inside the screen, hence the + 1: on a screen from 0 to
            // 1919 a window 470 wide goes to 1450. On a screen narrower than the window the left
            // edge wins.
            window->move(std::max(screen.left(), screen.right() + 1 - window->width()),
                         screen.top() + kClearOfMenuBar);
        }
    }
    window->browser().setPages(std::move(*pages));
    window->browser().showContents();
    if (window->isVisible()) {  // open already, perhaps behind the editor: bring it forward
        window->raise();
        window->activateWindow();
    }
    window->show();
    return true;
}

std::optional<HelpWindowView> helpWindowView()
{
    HelpWindow* window = helpWindow();
    if (!window || !window->isVisible()) return std::nullopt;  // closed: deleted soon
    HelpBrowser& browser = window->browser();
    HelpWindowView view;
    view.title = window->windowTitle().toStdString();
    const QString page = browser.source().path();
    view.page = page == kSearchPage ? "search" : page.toStdString();
    view.pageTitle = browser.documentTitle().toStdString();
    for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next()) {
        QString previousHref;  // a link split into fragments (by bold text, say) is one link
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            const QString href = format.isAnchor() ? format.anchorHref() : QString();
            const std::string text = it.fragment().text().toStdString();
            // previousHref is set only after a fragment of the same block has added a link, so
            // back() exists here. "Save " and a bold "as" under one address become the link "Save
            // as".
            if (!href.isEmpty() && href == previousHref)
                view.links.back().text += text;
            else if (!href.isEmpty())
                view.links.push_back({text, href.toStdString()});
            // Plain text sets this to empty, so two links to the same topic with words between
            // them stay two.
            previousHref = href;
        }
    }
    view.backEnabled = window->back().isEnabled();
    view.enabled = window->isEnabled() && browser.isEnabled();
    view.modal = window->isModal();
    return view;
}

bool clickHelpLink(const std::string& href)
{
    const std::optional<HelpWindowView> view = helpWindowView();
    if (!view) return false;
    // href is compared as the page writes it, before it is resolved. The result tells that the
    // link is on the page, not that it led to a topic.
    const bool present = std::any_of(view->links.begin(), view->links.end(),
                                     [&](const HelpLink& link) { return link.href == href; });
    if (present) helpWindow()->browser().follow(QUrl(QString::fromStdString(href)));
    return present;
}

void pressHelpBack()
{
    // click() does nothing on a disabled button, so with no history the page stays.
    if (HelpWindow* window = helpWindow()) window->back().click();
}

void searchHelp(const std::string& words)
{
    HelpWindow* window = helpWindow();
    if (!window) return;
    window->field().setText(QString::fromStdString(words));
    // Return in the field emits returnPressed and so takes the same way as a typed search.
    // sendEvent delivers before it returns, so the event may live on the stack.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&window->field(), &press);
}

}  // namespace ardeko::platform

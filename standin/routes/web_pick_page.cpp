/*
 * Builds the customer's photo picking pages as complete HTML strings, with style and script
 * inline. Each public method turns its model into body markup and hands it to document(), which
 * adds the shell and one of the page scripts. The server markup and the scripts are tied together
 * by element ids and data attributes: the page is rendered with the current state, and the script
 * then updates it from the answers of the /mp/api calls. The entry and group pages obtain a ticket
 * and keep it in a cookie before they lead to the picking page.
 */
#include "routes/web_pick_page.h"

#include <QStringList>

#include <algorithm>

namespace vantrel::standin {

namespace {

using Json = WebPickPage::Json;

// Escapes angle brackets, ampersands and double quotes but not single quotes, so text passed
// through it may stand in element content or in double-quoted attributes only. Escape once, when
// the text enters the markup.
QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

// Null, numbers and other non-strings become empty text, so a field that is absent or of the wrong
// type shows as blank instead of throwing.
QString jsonText(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// Accepts integers only: a number stored as text, a fraction or a boolean gives the fallback,
// which is 0 for the calls on these pages.
qint64 jsonNumber(const Json &value, qint64 fallback = 0)
{
    return value.is_number_integer() ? value.get<qint64>() : fallback;
}

// A picture of the CDN at a width of its image view.
QString sized(const QString &url, int width)
{
    // An empty url stays empty; with the suffix alone, the browser would request the page's own
    // address as a picture. The url must not have a query yet, because the suffix starts one.
    return url.isEmpty() ? url : url + QStringLiteral("?imageView2/2/w/%1/q/85").arg(width);
}

// Some rules here carry behaviour. The hidden variants of the viewer and its notes are needed
// because their display:flex would otherwise override the hidden attribute. The extra counter is
// made invisible instead of removed, so it keeps its space. The tick mark's line height is the
// button's size less its two borders, 32 - 4 = 28 and on narrow screens 36 - 4 = 32, so a new size
// needs a new line height.
const char *const pageStyle = R"CSS(
*{box-sizing:border-box}
body{margin:0;font:15px/1.5 -apple-system,"PingFang SC","Noto Sans CJK SC","Microsoft YaHei",sans-serif;background:#141416;color:#eee}
a{color:#2fd29a}
header{position:sticky;top:0;z-index:5;background:#1d1d20;border-bottom:1px solid #2c2c30;padding:10px 16px;display:flex;flex-wrap:wrap;align-items:center;gap:8px 16px}
header h1{font-size:17px;margin:0;flex:1 1 auto;min-width:0;overflow:hidden;text-overflow:ellipsis;white-space:nowrap}
header .studio{color:#999;font-size:13px}
.counts{display:flex;gap:12px;font-size:14px;color:#bbb;flex-wrap:wrap}
.counts b{color:#fff}
.counts .extra b{color:#2fd29a}
.counts .extra.off{visibility:hidden}
button{font:inherit;cursor:pointer;border-radius:6px;border:1px solid #444;background:#2a2a2e;color:#eee;padding:6px 14px}
button.primary{background:#2fd29a;border-color:#2fd29a;color:#111;font-weight:600}
button:disabled{opacity:.45;cursor:default}
nav.views{display:flex;gap:6px;padding:10px 16px 0}
nav.views a{padding:6px 12px;border-radius:16px;text-decoration:none;color:#bbb;background:#222226}
nav.views a.current{background:#2fd29a;color:#111}
.notice{margin:10px 16px 0;padding:8px 12px;border-radius:6px;background:#2a2a2e;color:#ddd;font-size:14px}
.notice.closed{background:#3a2a1e;color:#ffcf9a}
.tally{display:flex;flex-wrap:wrap;gap:6px;padding:10px 16px 0;font-size:13px}
.tally span{padding:3px 10px;border-radius:12px;background:#222226;color:#ccc}
.tally span.unmet{color:#ffb07a}
.grid{display:grid;grid-template-columns:repeat(auto-fill,minmax(180px,1fr));gap:12px;padding:12px 16px}
.tile{position:relative;margin:0;border-radius:8px;overflow:hidden;background:#222226}
.tile img{display:block;width:100%;aspect-ratio:4/3;object-fit:cover;cursor:zoom-in;background:#2a2a2e}
.tile .tick{position:absolute;top:8px;right:8px;width:32px;height:32px;padding:0;border-radius:50%;border:2px solid #fff;background:rgba(0,0,0,.35)}
.tile.picked .tick{background:#2fd29a;border-color:#2fd29a}
.tile.picked .tick::after{content:"✓";color:#111;font-weight:700;font-size:18px;line-height:28px}
.tile.busy .tick{border-style:dashed;border-color:#2fd29a;animation:vturn 1s linear infinite;cursor:progress}
@keyframes vturn{to{transform:rotate(360deg)}}
.tile .must{position:absolute;top:12px;right:46px;font-size:12px;padding:1px 6px;border-radius:8px;background:#e8a33a;color:#111}
.tile .ribbon{position:absolute;top:8px;left:8px;font-size:12px;padding:1px 6px;border-radius:4px;background:#f5d142;color:#111}
.tile figcaption{padding:6px 8px;font-size:12px;color:#aaa;display:flex;flex-direction:column;gap:2px;min-height:30px}
.tile figcaption .chips span{display:inline-block;margin-right:4px;padding:0 6px;border-radius:8px;background:#17392c;color:#2fd29a}
.tile figcaption .remark{color:#ddd;white-space:nowrap;overflow:hidden;text-overflow:ellipsis}
.pager{display:flex;justify-content:center;align-items:center;gap:14px;padding:8px 16px 28px;color:#aaa}
.pager a,.pager span.off{padding:6px 14px;border-radius:6px;background:#222226;text-decoration:none}
.pager span.off{opacity:.4}
.empty{padding:60px 16px;text-align:center;color:#888}
#viewer{position:fixed;inset:0;z-index:10;background:rgba(0,0,0,.92);display:flex;flex-direction:column}
#viewer[hidden]{display:none}
#viewer .stage{flex:1;min-height:0;display:flex;align-items:center;justify-content:center;padding:8px}
#viewer .stage img{width:100%;height:100%;object-fit:contain}
#viewer .bar{display:flex;flex-wrap:wrap;gap:8px;align-items:center;justify-content:center;padding:8px 12px;background:#1d1d20}
#viewer .bar .name{color:#bbb;font-size:13px;min-width:120px;text-align:center}
#viewer .notes{display:flex;flex-wrap:wrap;gap:8px;align-items:center;justify-content:center;padding:0 12px 12px;background:#1d1d20}
#viewer .notes[hidden]{display:none}
#viewer .notes label{display:inline-flex;gap:4px;align-items:center;padding:3px 10px;border-radius:12px;background:#2a2a2e;font-size:14px}
#viewer .notes input[type=text]{flex:1 1 220px;max-width:420px;padding:6px 8px;border-radius:6px;border:1px solid #444;background:#141416;color:#eee;font:inherit}
#toast{position:fixed;left:50%;bottom:24px;transform:translateX(-50%);z-index:20;max-width:90vw;padding:10px 16px;border-radius:8px;background:#333;color:#fff;box-shadow:0 4px 18px rgba(0,0,0,.5)}
#toast.error{background:#8e2f2f}
#toast[hidden]{display:none}
.card{box-sizing:border-box;max-width:380px;margin:12vh auto 0;padding:24px;border-radius:12px;background:#1d1d20}
.card h1{font-size:19px;margin:0 0 4px}
.card p{color:#aaa;margin:0 0 16px}
.card label{display:block;margin:12px 0 4px;color:#ccc}
.card input{box-sizing:border-box;width:100%;padding:10px;border-radius:6px;border:1px solid #444;background:#141416;color:#eee;font:inherit}
.card button{width:100%;margin-top:18px;padding:10px}
.card .error{color:#ff8f8f;min-height:1.5em;margin:10px 0 0}
.members{list-style:none;margin:0;padding:0;display:grid;gap:8px}
.members a{display:flex;gap:12px;align-items:center;min-width:0;overflow-wrap:anywhere;padding:8px;border-radius:8px;background:#222226;text-decoration:none;color:#eee}
.members img{width:48px;height:48px;border-radius:50%;object-fit:cover;background:#333}
@media (max-width:600px){
 header{padding:8px 12px}
 header h1{flex-basis:100%}
 .counts{flex-wrap:nowrap;gap:8px;font-size:13px;white-space:nowrap}
 .grid{grid-template-columns:repeat(2,1fr);gap:8px;padding:8px}
 .tile .tick{width:36px;height:36px}
 .tile.picked .tick::after{line-height:32px}
 .card{margin:6vh 12px 0}
}
)CSS";

// The calls every page makes: a form post answered by the backend's
// envelope, and a short message at the bottom.
const char *const commonScript = R"JS(
function call(path, fields) {
  const body = new URLSearchParams(fields);
  return fetch(path, {method: 'POST', headers: {'Content-Type': 'application/x-www-form-urlencoded'}, body})
    .then(r => r.ok ? r.json() : {code: 'http', message: '网络异常（' + r.status + '）'})
    .catch(() => ({code: 'net', message: '网络异常，请稍后重试'}));
}
let toastTimer = 0;
function toast(text, isError) {
  const t = document.getElementById('toast');
  t.textContent = text;
  t.className = isError ? 'error' : '';
  t.hidden = false;
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => { t.hidden = true; }, isError ? 4000 : 1800);
}
function keepTicket(pid, ticket) {
  document.cookie = 'vpick' + pid + '=' + encodeURIComponent(ticket) + '; path=/mp; SameSite=Strict';
}
)JS";

// Each tile's data attributes are the page's state; paint() draws from them and the handlers
// change them only after code 0000. Example: a click on a tile with picked 0 marks it busy, posts
// status 1, then sets picked to 1 and lets showState() refresh the counters from the answer. A
// locked photo can be picked but not unpicked. Saving notes also marks the photo as picked.
// current is the open tile's index and -1 once the viewer is closed. Submitting stops at unmet
// tags before it asks for confirmation.
const char *const pickingScript = R"JS(
const ticket = document.body.dataset.ticket;
const pid = document.body.dataset.pid;
keepTicket(pid, ticket);
const tiles = Array.from(document.querySelectorAll('.tile'));
const viewer = document.getElementById('viewer');
let current = -1;

function showState(state) {
  document.getElementById('picked').textContent = state.picked;
  document.getElementById('picked-view').textContent = state.picked;
  const tally = document.querySelector('.tally');
  if (tally && state.tags) {
    tally.textContent = '';
    for (const tag of state.tags) {
      const chip = document.createElement('span');
      chip.textContent = tag.name + ' ' + tag.marked + (tag.count > 0 ? '/' + tag.count : '');
      chip.dataset.name = tag.name;
      chip.dataset.count = tag.count || 0;
      chip.dataset.marked = tag.marked;
      if (tag.count > 0 && tag.count !== tag.marked) chip.className = 'unmet';
      tally.appendChild(chip);
    }
  }
  const extra = document.getElementById('extra');
  if (extra) {
    // It keeps its room when it shows none: the header never grows a line
    // and the grid never moves under the customer's finger.
    extra.classList.toggle('off', !(state.basic > 0 && state.picked > state.basic));
    extra.querySelector('b').textContent = Math.max(0, state.picked - state.basic);
  }
  const submit = document.getElementById('submit');
  if (submit && !submit.dataset.closed) submit.disabled = state.picked < 1;
}
function paint(tile) {
  tile.classList.toggle('picked', tile.dataset.picked === '1');
  const tick = tile.querySelector('.tick');
  tick.title = tile.dataset.picked === '1' ? '取消选择' : '选择';
  tick.setAttribute('aria-pressed', tile.dataset.picked === '1');
  const chips = tile.querySelector('.chips');
  chips.textContent = '';
  for (const name of (tile.dataset.tags || '').split(',').filter(Boolean)) {
    const chip = document.createElement('span');
    chip.textContent = name;
    chips.appendChild(chip);
  }
  tile.querySelector('.remark').textContent = tile.dataset.remark || '';
}
function setBusy(tile, busy) {
  tile.classList.toggle('busy', busy);
  const tick = tile.querySelector('.tick');
  tick.setAttribute('aria-busy', busy);
  if (busy) tick.title = '请稍候';
  if (current >= 0 && tiles[current] === tile) document.getElementById('viewer-pick').disabled = busy;
}
function toggle(tile) {
  // One answer at a time per photo; the tick turns while it is awaited.
  if (tile.classList.contains('busy')) return;
  const pick = tile.dataset.picked !== '1';
  if (!pick && tile.dataset.lock === '1') { toast('必选照片不能取消', true); return; }
  setBusy(tile, true);
  call('/mp/api/check', {ticket, id: tile.dataset.id, status: pick ? 1 : 0}).then(a => {
    setBusy(tile, false);
    if (a.code !== '0000') { paint(tile); toast(a.message || '操作失败', true); return; }
    tile.dataset.picked = pick ? '1' : '0';
    paint(tile);
    showState(a.data);
    if (current >= 0 && tiles[current] === tile) fillViewer();
    toast(pick ? '已选择' : '已取消', false);
  });
}
function fillViewer() {
  const tile = tiles[current];
  document.getElementById('viewer-img').src = tile.querySelector('img').dataset.full;
  // The place among all the photos of the view, not of this page.
  const place = Number(document.body.dataset.first) + current + 1;
  document.getElementById('viewer-name').textContent = place + ' / ' + document.body.dataset.total + '  ' + tile.dataset.name;
  const pick = document.getElementById('viewer-pick');
  pick.disabled = tile.classList.contains('busy');
  pick.textContent = tile.dataset.picked === '1' ? '取消选择' : '选择';
  pick.classList.toggle('primary', tile.dataset.picked !== '1');
  const tags = (tile.dataset.tags || '').split(',');
  for (const box of document.querySelectorAll('#viewer .notes input[type=checkbox]')) box.checked = tags.includes(box.value);
  const remark = document.getElementById('viewer-remark');
  if (remark) remark.value = tile.dataset.remark || '';
}
function openViewer(index) {
  current = index;
  fillViewer();
  viewer.hidden = false;
}
function move(step) {
  if (tiles.length === 0) return;
  current = (current + step + tiles.length) % tiles.length;
  fillViewer();
}
function saveNotes() {
  const tile = tiles[current];
  const tags = Array.from(document.querySelectorAll('#viewer .notes input[type=checkbox]:checked')).map(b => b.value);
  const remark = document.getElementById('viewer-remark');
  const fields = {ticket, id: tile.dataset.id, tags: tags.join(','), remark: remark ? remark.value.trim() : ''};
  call('/mp/api/remark', fields).then(a => {
    if (a.code !== '0000') { toast(a.message || '保存失败', true); return; }
    tile.dataset.tags = fields.tags;
    tile.dataset.remark = fields.remark;
    tile.dataset.picked = '1';
    paint(tile);
    showState(a.data);
    fillViewer();
    toast('已保存', false);
  });
}
tiles.forEach((tile, index) => {
  paint(tile);
  tile.querySelector('.tick').addEventListener('click', () => toggle(tile));
  tile.querySelector('img').addEventListener('click', () => openViewer(index));
});
document.getElementById('viewer-close').addEventListener('click', () => { viewer.hidden = true; current = -1; });
document.getElementById('viewer-prev').addEventListener('click', () => move(-1));
document.getElementById('viewer-next').addEventListener('click', () => move(1));
document.getElementById('viewer-pick').addEventListener('click', () => toggle(tiles[current]));
const saveButton = document.getElementById('viewer-save');
if (saveButton) saveButton.addEventListener('click', saveNotes);
document.addEventListener('keydown', e => {
  if (viewer.hidden || e.target.tagName === 'INPUT') return;
  if (e.key === 'Escape') { viewer.hidden = true; current = -1; }
  if (e.key === 'ArrowLeft') move(-1);
  if (e.key === 'ArrowRight') move(1);
});
const submit = document.getElementById('submit');
if (submit) submit.addEventListener('click', () => {
  const picked = Number(document.getElementById('picked').textContent);
  const basic = Number(document.body.dataset.basic);
  let line = '项目可选照片 ' + basic + ' 张，当前已选 ' + picked + ' 张；';
  if (picked < basic) line += '还可继续选 ' + (basic - picked) + ' 张';
  else if (picked > basic) line += '加片 ' + (picked - basic) + ' 张';
  // A tag short of its count is told now, before the customer confirms.
  const unmet = Array.from(document.querySelectorAll('.tally span.unmet')).map(chip =>
    '“' + chip.dataset.name + '”需标记 ' + chip.dataset.count + ' 张，当前 ' + chip.dataset.marked + ' 张');
  if (unmet.length > 0) { toast('标签选择数量未达标：' + unmet.join('；'), true); return; }
  if (!confirm('是否确认提交选片？\n' + line)) return;
  submit.disabled = true;
  call('/mp/api/submit', {ticket}).then(a => {
    if (a.code !== '0000') { submit.disabled = false; toast(a.message || '提交失败', true); return; }
    toast('提交成功', false);
    setTimeout(() => location.reload(), 800);
  });
});
)JS";

// Posts whatever inputs the form holds under their name attributes, plus the project id, so the
// same script serves a page asking for a name, a password or both. On success the ticket goes into
// the cookie first and the reload follows, since the reloaded request has to carry it. A failure
// leaves the form in place with the message below it.
const char *const entryScript = R"JS(
const form = document.getElementById('enter');
form.addEventListener('submit', e => {
  e.preventDefault();
  const fields = {id: form.dataset.pid};
  for (const input of form.querySelectorAll('input')) fields[input.name] = input.value.trim();
  const error = document.getElementById('error');
  error.textContent = '';
  call('/mp/api/enter', fields).then(a => {
    if (a.code !== '0000') { error.textContent = a.message || '无法进入'; return; }
    keepTicket(form.dataset.pid, a.data.ticket);
    location.reload();
  });
});
)JS";

// Works in up to two steps. The first submit sends the group id and the name; an answer with a
// ticket leads straight to the picking page. An answer without one names the project, which is
// kept in data-pid, and reveals the password field. With data-pid set, the next submit goes to the
// project's own entry call instead. Both answers pass through done(), so that call must return pid
// along with the ticket.
const char *const groupScript = R"JS(
const form = document.getElementById('enter');
form.addEventListener('submit', e => {
  e.preventDefault();
  const name = form.querySelector('input[name=name]').value.trim();
  const password = form.querySelector('input[name=password]');
  const error = document.getElementById('error');
  error.textContent = '';
  const done = a => {
    if (a.code !== '0000') { error.textContent = a.message || '无法进入'; return; }
    if (a.data.ticket) { keepTicket(a.data.pid, a.data.ticket); location.href = '/mp/pick?id=' + a.data.pid; return; }
    form.dataset.pid = a.data.pid;
    document.getElementById('password-row').hidden = false;
    password.focus();
  };
  if (form.dataset.pid) call('/mp/api/enter', {id: form.dataset.pid, name, password: password.value.trim()}).then(done);
  else call('/mp/api/group/enter', {id: form.dataset.group, name}).then(done);
});
)JS";

// Takes a raw title and escapes it here; passing an escaped one would show the entities. body and
// bodyAttributes are inserted as they are, so their callers must have escaped them, and the
// attributes must begin with a space. The common script comes before the page's own because the
// latter uses its functions. The script text is not escaped, so pass constants and hand page data
// over through attributes.
QString document(const QString &title, const QString &body, const QString &bodyAttributes, const char *script)
{
    // All values go into one arg() call, which fills the placeholders in a single pass. With
    // chained calls, a percent sign followed by a digit in a title or in the style could be taken
    // for a placeholder by the next call.
    return QStringLiteral("<!doctype html><html lang=\"zh\"><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                          "<title>%1</title><style>%2</style></head><body%3>%4"
                          "<div id=\"toast\" role=\"status\" hidden></div><script>%5%6</script></body></html>")
        .arg(esc(title), QString::fromUtf8(pageStyle), bodyAttributes, body, QString::fromUtf8(commonScript),
             QString::fromUtf8(script));
}

// The result is meant for an href attribute, so its ampersands are already escaped and it must not
// go through esc() again. Page 3 of the picked view of project 12 gets id=12, view=picked and
// page=3; the full view leaves out the view parameter.
QString pageLink(qint64 pid, bool pickedOnly, int page)
{
    return QStringLiteral("/mp/pick?id=%1%2&amp;page=%3")
        .arg(pid)
        .arg(pickedOnly ? QStringLiteral("&amp;view=picked") : QString())
        .arg(page);
}

// Renders the photo's state as data attributes and leaves the chips and the remark empty, because
// paint() fills them from those attributes when the script starts. A new field for the script
// therefore belongs in the attributes, not just in the caption. When closed is set, the tick is
// disabled.
QString tile(const Json &photo, bool closed)
{
    // value() returns the null default for a missing key, which the helpers turn into empty text
    // or 0, so an incomplete photo still yields a tile.
    const QString url = jsonText(photo.value("url", Json()));
    const QString name = jsonText(photo.value("originalName", Json()));
    // A lock status of 1 does two things: it shows the badge, and through data-lock it makes the
    // script refuse to unpick the photo.
    const bool must = jsonNumber(photo.value("lockStatus", Json())) == 1;
    // Names, tags and remarks are free text, so all eleven values are filled in by one arg() call
    // and a percent sign in them stays text. The grid loads the 480 wide picture; the viewer takes
    // the 1600 wide one from data-full when it opens.
    return QStringLiteral("<figure class=\"tile\" data-id=\"%1\" data-name=\"%2\" data-picked=\"%3\" data-lock=\"%4\""
                          " data-tags=\"%5\" data-remark=\"%6\">"
                          "<img src=\"%7\" data-full=\"%8\" alt=\"%2\" loading=\"lazy\">"
                          "%9%10<button class=\"tick\" type=\"button\"%11></button>"
                          "<figcaption><span class=\"name\">%2</span><span class=\"chips\"></span>"
                          "<span class=\"remark\"></span></figcaption></figure>")
        .arg(QString::number(jsonNumber(photo.value("id", Json()))), esc(name),
             QString::number(jsonNumber(photo.value("status", Json()))), must ? QStringLiteral("1") : QStringLiteral("0"),
             esc(jsonText(photo.value("tags", Json()))), esc(jsonText(photo.value("remark", Json()))),
             esc(sized(url, 480)), esc(sized(url, 1600)),
             jsonNumber(photo.value("isRecommend", Json())) > 0 ? QStringLiteral("<span class=\"ribbon\">推荐</span>")
                                                                 : QString(),
             must ? QStringLiteral("<span class=\"must\">必选</span>") : QString(),
             closed ? QStringLiteral(" disabled") : QString());
}

} // namespace

// Appends the parts in page order: header with counters, view links, notice, tag tally, photo
// grid, pager and viewer. The ids used here are looked up by pickingScript, so renaming one means
// changing both sides.
QByteArray WebPickPage::picking(const Picking &m)
{
    const Json &p = m.project;
    const qint64 pid = jsonNumber(p.value("id", Json()));
    // 0 stands for no quota, also when the field is missing. The quota, the extra counter and the
    // free-pick notice are then left out.
    const qint64 basic = jsonNumber(p.value("basicServiceNum", Json()));
    // A non-empty reason is what closes the page: it replaces the hint, disables the submit button
    // and the ticks, and drops the tag and remark fields.
    const bool closed = !m.closedReason.isEmpty();
    const QString title = jsonText(p.value("title", Json()));

    QString body = QStringLiteral("<header><h1>%1</h1><span class=\"studio\">%2</span><div class=\"counts\">")
                       .arg(esc(title), esc(m.studio));
    if (basic > 0)
        body += QStringLiteral("<span>可选 <b>%1</b> 张</span>").arg(basic);
    // The script overwrites this number after each change and reads it back when composing the
    // confirmation, so the element must hold the number and nothing else.
    body += QStringLiteral("<span>已选 <b id=\"picked\">%1</b> 张</span>").arg(m.picked);
    // With a quota of 20, 23 picked photos show 3 extra, while 18 show 0 and get the off class.
    // The element is rendered even then, so that the script can switch it on without a reload.
    if (basic > 0)
        body += QStringLiteral("<span class=\"extra%2\" id=\"extra\">加片 <b>%1</b> 张</span>")
                    .arg(std::max<qint64>(0, m.picked - basic))
                    .arg(m.picked > basic ? QString() : QStringLiteral(" off"));
    // data-closed is separate from disabled because showState() enables the button again once a
    // photo is picked; the mark tells it to leave a closed page alone. A status above 2 changes
    // the label to submitted.
    body += QStringLiteral("</div><button id=\"submit\" class=\"primary\" type=\"button\"%1>%2</button></header>")
                .arg(closed ? QStringLiteral(" disabled data-closed=\"1\"") : m.picked < 1 ? QStringLiteral(" disabled") : QString(),
                     jsonNumber(p.value("status", Json())) > 2 ? QStringLiteral("选片已提交") : QStringLiteral("提交选片"));

    // The drafts count is fixed for the page's life, while the picked count has an id because
    // showState() updates it together with the one in the header.
    body += QStringLiteral("<nav class=\"views\"><a href=\"/mp/pick?id=%1\"%2>全部底片 %3</a>"
                           "<a href=\"/mp/pick?id=%1&amp;view=picked\"%4>已选照片 <span id=\"picked-view\">%5</span></a></nav>")
                .arg(pid)
                .arg(m.pickedOnly ? QString() : QStringLiteral(" class=\"current\""))
                .arg(m.drafts)
                .arg(m.pickedOnly ? QStringLiteral(" class=\"current\"") : QString())
                .arg(m.picked);
    // The closing reason takes precedence over the hint. A null or absent addServiceType reads as
    // no picks beyond the quota, another value as paid extras. Tags and remarks are mentioned
    // under the same conditions that add their fields to the viewer below, so keep the two in
    // step.
    if (closed)
        body += QStringLiteral("<p class=\"notice closed\">%1</p>").arg(esc(m.closedReason));
    else if (basic > 0)
        body += QStringLiteral("<p class=\"notice\">可免费选 %1 张%2。点右上角的圆圈选择照片，点照片看大图%3。</p>")
                    .arg(basic)
                    .arg(p.value("addServiceType", Json()).is_null() ? QStringLiteral("，不能多选")
                                                                      : QStringLiteral("，超出的为加片，需另行付费"))
                    .arg(jsonNumber(p.value("statusTags", Json())) == 1 || jsonNumber(p.value("statusRemark", Json())) > 0
                             ? QStringLiteral("、加标记和备注")
                             : QString());

    // Without tags no tally element exists, and showState() then skips that part.
    if (m.tagTally.is_array() && !m.tagTally.empty()) {
        body += QStringLiteral("<div class=\"tally\">");
        for (const Json &tag : m.tagTally) {
            const qint64 marked = jsonNumber(tag.value("marked", Json()));
            const qint64 need = jsonNumber(tag.value("count", Json()));
            const QString name = esc(jsonText(tag.value("name", Json())));
            // A tag is unmet when its count differs from the target in either direction: with a
            // target of 3, both 2 and 4 marked photos flag it. A target of 0 means none, so just
            // the marked number is shown. showState() rebuilds these chips by the same rule, and
            // the submit handler reads the three data attributes of the unmet ones; a change here
            // must be made there too.
            body += QStringLiteral("<span%1 data-name=\"%2\" data-count=\"%5\" data-marked=\"%3\">%2 %3%4</span>")
                        .arg(need > 0 && need != marked ? QStringLiteral(" class=\"unmet\"") : QString(), name,
                             QString::number(marked), need > 0 ? QStringLiteral("/%1").arg(need) : QString(),
                             QString::number(std::max<qint64>(0, need)));
        }
        body += QStringLiteral("</div>");
    }

    // The empty text depends on the view: in the picked view it says that nothing has been chosen
    // yet, otherwise that the project has no photos to offer.
    if (m.photos.empty()) {
        body += QStringLiteral("<p class=\"empty\">%1</p>")
                    .arg(m.pickedOnly ? QStringLiteral("您还未选择任何照片~") : QStringLiteral("还没有可选的照片"));
    } else {
        body += QStringLiteral("<main class=\"grid\">");
        // The order of the tiles is the order in which the viewer steps through them, as the
        // script addresses them by index.
        for (const Json &photo : m.photos)
            body += tile(photo, closed);
        body += QStringLiteral("</main>");
    }
    // Pages count from 1. At either end a plain span takes the link's place, so the pager keeps
    // its shape and never links to page 0 or past the last one.
    if (m.pages > 1) {
        body += QStringLiteral("<nav class=\"pager\">");
        body += m.page > 1 ? QStringLiteral("<a href=\"%1\">上一页</a>").arg(pageLink(pid, m.pickedOnly, m.page - 1))
                           : QStringLiteral("<span class=\"off\">上一页</span>");
        body += QStringLiteral("<span>第 %1 / %2 页</span>").arg(m.page).arg(m.pages);
        body += m.page < m.pages ? QStringLiteral("<a href=\"%1\">下一页</a>").arg(pageLink(pid, m.pickedOnly, m.page + 1))
                                 : QStringLiteral("<span class=\"off\">下一页</span>");
        body += QStringLiteral("</nav>");
    }

    // The viewer: the photo at full size, its tick, and the tags and
    // remark the project offers.
    QString notes;
    // On a closed page the notes stay empty, which hides the whole row and leaves out the save
    // button; the script checks for that button before it attaches a handler.
    if (!closed) {
        // The is_array() test also proves that the key exists. p is const, and indexing a const
        // object with a missing key is undefined, so the test has to come first.
        if (jsonNumber(p.value("statusTags", Json())) == 1 && p.value("tagsNew", Json()).is_array())
            for (const Json &tag : p["tagsNew"]) {
                const QString name = jsonText(tag.value("name", Json()));
                // A tag without a name is skipped, as its name is also the checkbox's value. The
                // script joins the checked values with commas and splits them again, so a name
                // must not contain one.
                if (!name.isEmpty())
                    notes += QStringLiteral("<label><input type=\"checkbox\" value=\"%1\">%1</label>").arg(esc(name));
            }
        if (jsonNumber(p.value("statusRemark", Json())) > 0)
            notes += QStringLiteral("<input type=\"text\" id=\"viewer-remark\" maxlength=\"140\" placeholder=\"给修图师的备注\">");
        // The button sends tags and remark together, so one button serves either field or both.
        if (!notes.isEmpty())
            notes += QStringLiteral("<button type=\"button\" id=\"viewer-save\">保存标记和备注</button>");
    }
    // The viewer is rendered even when there are no photos, because the script attaches handlers
    // to its buttons without testing for them. It starts hidden and gets its picture and name when
    // a tile is opened. The notes contain tag names, so they are filled in by the same arg() call
    // as the other values.
    body += QStringLiteral("<div id=\"viewer\" hidden><div class=\"stage\"><img id=\"viewer-img\" alt=\"\"></div>"
                           "<div class=\"bar\"><button type=\"button\" id=\"viewer-prev\">上一张</button>"
                           "<span class=\"name\" id=\"viewer-name\"></span>"
                           "<button type=\"button\" id=\"viewer-pick\"%1>选择</button>"
                           "<button type=\"button\" id=\"viewer-next\">下一张</button>"
                           "<button type=\"button\" id=\"viewer-close\">关闭</button></div>"
                           "<div class=\"notes\"%2>%3</div></div>")
                .arg(closed ? QStringLiteral(" disabled") : QString(),
                     notes.isEmpty() ? QStringLiteral(" hidden") : QString(), notes);

    // data-first is the number of photos before this page and data-total the size of the current
    // view; the viewer derives its position from them. Example: with first 40, the third tile has
    // index 2 and shows place 40 + 2 + 1 = 43. The ticket is handed to the script here, which
    // sends it with each call and stores it in the cookie.
    const QString attributes =
        QStringLiteral(" data-pid=\"%1\" data-ticket=\"%2\" data-basic=\"%3\" data-first=\"%4\" data-total=\"%5\"")
            .arg(pid)
            .arg(esc(m.ticket))
            .arg(basic)
            .arg(m.first)
            .arg(m.pickedOnly ? m.picked : m.drafts);
    return document(title, body, attributes, pickingScript).toUtf8();
}

// Asks for a name, a password or both before a single project is opened. On success entryScript
// reloads the same address, so the request handler has to choose between this page and the picking
// page by the ticket.
QByteArray WebPickPage::entry(const Entry &m)
{
    QString fields;
    // The name attribute is the key under which entryScript posts the value, and required makes
    // the browser hold back an empty form. The same goes for the password below.
    if (m.askName)
        fields += QStringLiteral("<label for=\"name\">你的名字</label>"
                                 "<input id=\"name\" name=\"name\" autocomplete=\"name\" required>");
    if (m.askPassword)
        fields += QStringLiteral("<label for=\"password\">选片密码</label>"
                                 "<input id=\"password\" name=\"password\" type=\"password\" required>");
    // The studio name and the prompt are joined first and escaped as one text. The form's id, its
    // data-pid and the error element are what entryScript looks up.
    const QString body =
        QStringLiteral("<div class=\"card\"><h1>%1</h1><p>%2</p><form id=\"enter\" data-pid=\"%3\">%4"
                       "<button class=\"primary\" type=\"submit\">进入选片</button>"
                       "<p class=\"error\" id=\"error\" role=\"alert\"></p></form></div>")
            .arg(esc(m.title),
                 esc(m.studio + (m.askName && m.askPassword ? QStringLiteral(" · 请输入你的名字和选片密码")
                                 : m.askName                ? QStringLiteral(" · 请输入你的名字")
                                                            : QStringLiteral(" · 请输入选片密码"))),
                 QString::number(m.pid), fields);
    return document(m.title, body, QString(), entryScript).toUtf8();
}

// Has two shapes: a form that finds the customer's project by name, or an open list of the group's
// projects. The form returns early, so the list code below runs only when no name is asked for.
QByteArray WebPickPage::group(const Group &m)
{
    QString body = QStringLiteral("<div class=\"card\"><h1>%1</h1>").arg(esc(m.title));
    if (m.askName) {
        // The password input is not marked required, unlike the one on the entry page: an empty
        // required field in a hidden row would keep the browser from submitting the name.
        // data-group holds the group id for the first step; groupScript adds data-pid itself for
        // the second.
        body += QStringLiteral("<p>%1 · 请输入你的名字，进入你的选片</p>"
                               "<form id=\"enter\" data-group=\"%2\"><label for=\"name\">你的名字</label>"
                               "<input id=\"name\" name=\"name\" autocomplete=\"name\" required>"
                               "<div id=\"password-row\" hidden><label for=\"password\">选片密码</label>"
                               "<input id=\"password\" name=\"password\" type=\"password\"></div>"
                               "<button class=\"primary\" type=\"submit\">进入选片</button>"
                               "<p class=\"error\" id=\"error\" role=\"alert\"></p></form></div>")
                    .arg(esc(m.studio), QString::number(m.id));
        return document(m.title, body, QString(), groupScript).toUtf8();
    }
    body += QStringLiteral("<p>%1 · 选择你的项目</p><ul class=\"members\">").arg(esc(m.studio));
    // The links carry the project id alone, so whatever access check a project has takes place on
    // the picking address. The id is filled in first; cover and title follow in one call, so a
    // percent sign in a title stays text.
    for (const Json &member : m.members)
        body += QStringLiteral("<li><a href=\"/mp/pick?id=%1\"><img src=\"%2\" alt=\"\">%3</a></li>")
                    .arg(jsonNumber(member.value("id", Json())))
                    .arg(esc(sized(jsonText(member.value("cover", Json())), 120)),
                         esc(jsonText(member.value("title", Json()))));
    // Without members the list shows one line of text instead of an empty box.
    if (m.members.empty())
        body += QStringLiteral("<li class=\"empty\">还没有可选的照片</li>");
    body += QStringLiteral("</ul></div>");
    // The script is empty here because groupScript would fail at once on a page without the form
    // it looks up.
    return document(m.title, body, QString(), "").toUtf8();
}

// A plain card for cases with nothing to enter or pick. Pass both texts raw: they are escaped
// here, and document() escapes the title once more for its own separate use in the page head.
QByteArray WebPickPage::message(const QString &title, const QString &text)
{
    return document(title, QStringLiteral("<div class=\"card\"><h1>%1</h1><p>%2</p></div>").arg(esc(title), esc(text)),
                    QString(), "")
        .toUtf8();
}

} // namespace vantrel::standin

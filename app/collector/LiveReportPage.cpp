#include "app/collector/LiveReportPage.h"

#include <fstream>
#include <sstream>

namespace skytoss {

namespace {

// JSON inside a script element: every '<' escaped, so no text of a player can end the element.
std::string jsonSafe(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '<' ? std::string("\\u003c") : std::string(1, c);
  return out;
}

// The library's code inside a script element: only a closing tag needs breaking.
std::string codeSafe(std::string text) {
  for (size_t at = text.find("</script"); at != std::string::npos; at = text.find("</script", at + 2)) text.replace(at, 2, "<\\/");
  return text;
}

const char* pageScript = R"JS(
const D = JSON.parse(document.getElementById('data').textContent);
const sides = D.simulated ? [['Observed', D.observed], ['Simulated', D.simulated]] : [['Observed', D.observed]];
const palette = ['#2a7ab0', '#e07b39', '#3aa35b', '#c03a3a', '#8a5cc2', '#999'];
function el(tag, attrs, text) { const e = document.createElement(tag); Object.assign(e, attrs || {}); if (text) e.textContent = text; return e; }
function section(title, make) {
  const s = el('section'); s.appendChild(el('h2', {}, title));
  const row = el('div', {className: 'row'});
  for (const [name, fig] of sides) {
    const box = el('div', {className: 'box'}); box.appendChild(el('h3', {}, name));
    const made = make(fig, name);
    if (made) { const c = el('canvas'); box.appendChild(c); new Chart(c, made); } else box.appendChild(el('p', {className: 'none'}, 'not measured on this side'));
    row.appendChild(box);
  }
  s.appendChild(row); document.body.appendChild(s);
}
function bars(labels, sets, stacked) {
  return {type: 'bar', data: {labels, datasets: sets.map((s, i) => ({label: s[0], data: s[1], backgroundColor: palette[i % palette.length]}))},
          options: {animation: false, scales: {x: {stacked: !!stacked}, y: {stacked: !!stacked, beginAtZero: true}}}};
}
const totals = document.getElementById('totals');
for (const [k, v] of [['installs', D.summary.installs], ['sessions', D.summary.sessions]].concat(Object.entries(D.summary.events)))
  totals.appendChild(el('tr')).append(el('td', {}, k), el('td', {}, String(v)));
section('Installs and daily active players', f => f.days ? bars(f.days.map(d => d.day), [['active players', f.days.map(d => d.active)], ['new installs', f.days.map(d => d.installs)]]) : null);
section('Day-1 and day-7 retention by install cohort', f => f.cohorts ? bars(f.cohorts.map(c => c.day + ' (' + c.installs + ')'), [['day 1', f.cohorts.map(c => c.day1 * 100)], ['day 7', f.cohorts.map(c => c.day7 * 100)]]) : null);
section('Level funnel: started, reached the top, hit a rock', f => bars(f.funnel.map(l => 'level ' + l.level), [['started', f.funnel.map(l => l.started)], ['top', f.funnel.map(l => l.top)], ['rock', f.funnel.map(l => l.rock)]]));
section('Session length', f => f.sessionMinutes ? bars(f.sessionMinutes.map(b => b.band), [['sessions', f.sessionMinutes.map(b => b.sessions)]]) : null);
section('Coins by source', f => bars(Object.keys(f.coinsBySource), [['coins', Object.values(f.coinsBySource)]]));
section('Coins by sink', f => bars(Object.keys(f.coinsBySink), [['coins', Object.values(f.coinsBySink)]]));
section('Purchases by category and level', f => {
  const cats = [...new Set(f.purchases.map(p => p.category))];
  const levels = [...new Set(f.purchases.map(p => p.level))].sort((a, b) => a - b);
  return bars(levels.map(l => 'level ' + l), cats.map(c => [c, levels.map(l => (f.purchases.find(p => p.category === c && p.level === l) || {count: 0}).count)]), true);
});
section('Offline payments against hours away', f => ({type: 'scatter', data: {datasets: [{label: 'coins paid', data: f.offline.map(p => ({x: p.hours, y: p.coins})), backgroundColor: palette[0]}]},
  options: {animation: false, scales: {x: {title: {display: true, text: 'hours away'}}, y: {title: {display: true, text: 'coins'}, beginAtZero: true}}}}));
)JS";

}  // namespace

bool writeLivePage(const std::string& path, const nlohmann::json& summary, const nlohmann::json& observed,
                   const nlohmann::json& simulated, const std::string& simulatedNote, const std::string& chartJsFile,
                   std::string& why) {
  std::ifstream chart(chartJsFile);
  if (!chart) {
    why = "the charting library '" + chartJsFile + "' is missing (scripts/setup installs it)";
    return false;
  }
  std::stringstream chartText;
  chartText << chart.rdbuf();
  const nlohmann::json data{{"summary", summary}, {"observed", observed}, {"simulated", simulated}};
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Skytoss: what players did</title>\n"
         "<style>body{font:14px sans-serif;margin:2em;max-width:1200px}h2{margin-top:2em}.row{display:flex;gap:2em}"
         ".box{flex:1;min-width:0}.none{color:#888}table{border-collapse:collapse}td{padding:2px 12px;border-bottom:1px solid #ddd}"
         "</style>\n<script>"
      << codeSafe(chartText.str()) << "</script></head><body>\n<h1>What players did</h1>\n<p>Observed: the events the collector stored. "
      << (simulated.is_null() ? std::string("No simulation beside it.")
                              : "Simulated: " + simulatedNote + ".")
      << "</p>\n<table id=\"totals\"></table>\n<script type=\"application/json\" id=\"data\">"
      << jsonSafe(data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) << "</script>\n<script>" << pageScript
      << "</script>\n</body></html>\n";
  out.close();
  if (!out) {
    why = "cannot write '" + path + "'";
    return false;
  }
  return true;
}

}  // namespace skytoss

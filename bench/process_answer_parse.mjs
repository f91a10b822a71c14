#!/usr/bin/env node
// What a leaner process answer would save the page: the time to parse a `get_processes` answer
// and pass over its rows as the page does, against the same rows sent without their keys (a
// column list and one array per row) and rebuilt into row objects. In Node (V8), whose JSON
// parser is of the same family as the web process's; prints figures.
//
//   build/quorvane-call get_processes > /tmp/answer.json && node bench/process_answer_parse.mjs /tmp/answer.json
import { readFileSync } from 'node:fs';
const text = readFileSync(process.argv[2], 'utf8');
const rows = JSON.parse(text);
const keys = Object.keys(rows[0]);
const leanText = JSON.stringify({ columns: keys, rows: rows.map((r) => keys.map((k) => r[k])) });
// Milliseconds per call of f, after a warm-up.
const time = (f, n = 300) => { for (let i = 0; i < 50; i++) f(); const t = process.hrtime.bigint(); for (let i = 0; i < n; i++) f(); return Number(process.hrtime.bigint() - t) / 1e6 / n; };
const full = time(() => JSON.parse(text).filter((r) => r !== null && typeof r === 'object' && !Array.isArray(r)));
const lean = time(() => { const d = JSON.parse(leanText); const c = d.columns; return d.rows.map((a) => { const o = {}; for (let i = 0; i < c.length; i++) o[c[i]] = a[i]; return o; }); });
const leanParse = time(() => JSON.parse(leanText));
console.log(`${rows.length} rows: answer ${(text.length/1024).toFixed(0)} KB parse+map ${full.toFixed(3)} ms; keyless ${(leanText.length/1024).toFixed(0)} KB parse ${leanParse.toFixed(3)} ms, parse+rebuild rows ${lean.toFixed(3)} ms; load ${readFileSync('/proc/loadavg','utf8').split(' ').slice(0,3).join(' ')}`);

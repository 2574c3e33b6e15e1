#!/usr/bin/env node
// A stand-in for the Ollama server in tests: it speaks Ollama's HTTP API
// (GET /api/tags, POST /api/chat, POST /api/pull streaming NDJSON, and
// GET /api/version, POST /api/show, GET /api/ps about itself) on the
// loopback interface only, and misbehaves on request. It notes when a client
// goes away before its answer is complete.
//
//   node tools/fake-ollama/server.mjs [--port N] [--scenario NAME] [--delay-ms N]
//                                     [--lines N] [--exit-on-stdin-close]
//
// The first line on standard output is "listening on http://127.0.0.1:PORT"
// (port 0, the default, picks a free one). --exit-on-stdin-close ends the
// server with its parent's pipe, so a crashed test leaves nothing behind.
//
// Scenarios (the same for every request until changed):
//   normal          two installed models; chat answers; pull streams progress
//   slow            like normal, each answer delayed by --delay-ms (default 300)
//   hang            accepts requests and never answers
//   held            like normal, but each answer waits for POST /_fake/release
//   not-found       status 404 with {"error": "model '…' not found"}
//   not-found-bare  status 404 with {} (no "error" member)
//   server-error-text  status 500 with a plain-text body
//   server-error-json  status 500 with a JSON body carrying "error"
//   not-json        status 200 with an HTML body
//   invalid-utf8    status 200, JSON whose strings hold invalid UTF-8
//   close-early     announces a longer body than it sends, then closes
//   empty-reply     closes the connection without answering
//   tags-no-models  /api/tags answers {}
//   tags-null       /api/tags answers {"models": null}
//   tags-odd        /api/tags entries without size, with a negative size or a numeric name
//   pull-split      progress lines cut in the middle across chunks, a CRLF line,
//                   a blank and a broken line, and a last line without a line feed
//   pull-error      a progress line, then {"error": …} (status stays 200), then more lines
//   pull-huge-line  a 3 MiB line between two progress lines
//   pull-lines      --lines progress lines (default 1,000,000), one chunk per line;
//                   with --interval-ms N one every N ms, the status carrying the
//                   sending time ("pulling MODEL sent=MS") for latency figures
//   pull-resume     two layers (4,000 and 12,000 bytes) in turns of 400 bytes, one
//                   line every --interval-ms (at least 1); what was sent stays
//                   downloaded, so the next pull of the model goes on from there
//                   (its request's `resumedFrom` lists the bytes of each layer it began at)
//   health-odd      /api/version, /api/show and /api/ps answer JSON of the wrong shape
//   health-huge     /api/version, /api/show and /api/ps answer 3 MiB of JSON
//   health-hang     /api/version, /api/show and /api/ps never answer; the rest is normal
//
// Control (not part of Ollama's API):
//   PUT /_fake/scenario  {"name": "…", "delayMs": N, "lines": N, "intervalMs": N} switches the scenario
//   PUT /_fake/chat-script  {"answers": [step, …]} answers the next chats in turn, one step
//                        each, before the scenario takes over again; a step is
//                        {"content": "…"} (the model's text: JSON, prose around JSON or none),
//                        {"status": N, "body": "…"} (an error answer), either with "delayMs": N
//   PUT /_fake/scenario also takes "reply": "…" (null to clear), the content of every chat
//                        answer from then on when no script step is waiting;
//                        "loaded": ["name", …], the models /api/ps lists as loaded in memory;
//                        "contextLength": N, the context length /api/show states
//   POST /_fake/release  answers every request held so far (scenario "held")
//   GET /_fake/requests  the requests received so far: [{method, path, headers, body, at}],
//                        `at` being the arrival time in milliseconds since the epoch, and
//                        `goneAt` the time the client closed the connection before the
//                        answer was complete (absent while it is not gone)
//   DELETE /_fake/requests  forgets them
//
// Cross-origin requests are answered as Ollama answers them: origins on the
// loopback names (any port, http or https) are allowed, preflights get 204,
// other origins get 403.

import http from 'node:http';

const args = process.argv.slice(2);
function option(name, fallback) {
  const index = args.indexOf(`--${name}`);
  return index >= 0 && index + 1 < args.length ? args[index + 1] : fallback;
}

const state = {
  scenario: option('scenario', 'normal'),
  delayMs: Number(option('delay-ms', '300')),
  lines: Number(option('lines', '1000000')),
  intervalMs: Number(option('interval-ms', '0')),
  // The content of every chat answer when set; else the answer echoes the last message.
  reply: undefined,
  requests: [],
  chatScript: [],
  // Requests waiting in the "held" scenario: each one's go-ahead.
  held: [],
  // Names /api/ps lists as loaded in memory.
  loaded: [],
  contextLength: 131072,
  // Bytes of each layer downloaded so far in the "pull-resume" scenario, by model.
  downloaded: new Map(),
};

const VERSION = '0.12.6';

const INSTALLED = {
  models: [
    {
      name: 'llama3.2:3b',
      model: 'llama3.2:3b',
      modified_at: '2024-10-01T10:00:00.000000000Z',
      size: 2019393189,
      digest: 'a80c4f17acd55265feec403c7aef86be0c25983ab279d83f3bcd3abbcb5b8b72',
      details: { format: 'gguf', family: 'llama', parameter_size: '3.2B', quantization_level: 'Q4_K_M' },
    },
    {
      name: 'qwen2.5:7b',
      model: 'qwen2.5:7b',
      modified_at: '2024-09-20T08:30:00.000000000Z',
      size: 4683087332,
      digest: '845dbda0ea48ed749caafd9e6037047aa19acfcfd82e704d7ca97d631a0b697e',
      details: { format: 'gguf', family: 'qwen2', parameter_size: '7.6B', quantization_level: 'Q4_K_M' },
    },
  ],
};

const LOOPBACK_ORIGIN = /^https?:\/\/(localhost|127\.0\.0\.1|0\.0\.0\.0|\[::1\])(:\d+)?$/;
const ALLOWED_HEADERS = 'Authorization, Content-Type, User-Agent, Accept, X-Requested-With';
const ALLOWED_METHODS = 'GET, POST, PUT, PATCH, DELETE, HEAD, OPTIONS';

// Sets the CORS answer; false when the origin is refused (the request is done).
function cors(req, res) {
  const origin = req.headers.origin;
  if (origin === undefined) return true;
  if (!LOOPBACK_ORIGIN.test(origin)) {
    res.writeHead(403).end();
    return false;
  }
  res.setHeader('Access-Control-Allow-Origin', origin);
  res.setHeader('Vary', 'Origin');
  if (req.method === 'OPTIONS') {
    res.writeHead(204, {
      'Access-Control-Allow-Methods': ALLOWED_METHODS,
      'Access-Control-Allow-Headers': ALLOWED_HEADERS,
      'Access-Control-Max-Age': '43200',
    });
    res.end();
    return false;
  }
  return true;
}

function sendJson(res, status, value) {
  const body = Buffer.from(JSON.stringify(value));
  res.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8', 'Content-Length': body.length });
  res.end(body);
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// Writes one chunk and waits when the socket's buffer is full.
function write(res, chunk) {
  return res.write(chunk) ? Promise.resolve() : new Promise((resolve) => res.once('drain', resolve));
}

function progressLine(fields) {
  return `${JSON.stringify(fields)}\n`;
}

const NORMAL_PULL = [
  { status: 'pulling manifest' },
  { status: 'pulling 6a0746a1ec1a', digest: 'sha256:6a0746a1ec1a', total: 2142590208, completed: 241970 },
  { status: 'pulling 6a0746a1ec1a', digest: 'sha256:6a0746a1ec1a', total: 2142590208, completed: 2142590208 },
  { status: 'verifying sha256 digest' },
  { status: 'writing manifest' },
  { status: 'removing any unused layers' },
  { status: 'success' },
];

const RESUME_LAYERS = [
  { digest: 'sha256:aaaa1111aaaa', total: 4000 },
  { digest: 'sha256:bbbb2222bbbb', total: 12000 },
];
const RESUME_STEP = 400;

// Two layers in turns, going on from what earlier pulls of the model sent,
// until both are complete or the client has gone.
async function resumablePull(res, model, record) {
  const done = state.downloaded.get(model) ?? RESUME_LAYERS.map(() => 0);
  state.downloaded.set(model, done);
  record.resumedFrom = [...done];
  await write(res, progressLine({ status: 'pulling manifest' }));
  while (done.some((bytes, i) => bytes < RESUME_LAYERS[i].total)) {
    for (const [i, layer] of RESUME_LAYERS.entries()) {
      if (res.destroyed) return;
      if (done[i] >= layer.total) continue;
      done[i] = Math.min(layer.total, done[i] + RESUME_STEP);
      const status = `pulling ${layer.digest.slice(7, 19)}`;
      await write(res, progressLine({ status, digest: layer.digest, total: layer.total, completed: done[i] }));
      await sleep(Math.max(1, state.intervalMs));
    }
  }
  for (const status of ['verifying sha256 digest', 'writing manifest', 'success']) await write(res, progressLine({ status }));
}

async function streamPull(res, scenario, model, record) {
  res.writeHead(200, { 'Content-Type': 'application/x-ndjson' });
  if (scenario === 'pull-resume') {
    await resumablePull(res, model, record);
  } else if (scenario === 'pull-split') {
    const text =
      progressLine({ status: 'pulling manifest' }) +
      progressLine({ status: 'pulling abc', total: 100, completed: 40 }).replace('\n', '\r\n') +
      '\n' +
      '{"status": "broken\n' +
      progressLine({ status: 'pulling abc', total: 100, completed: 100 }) +
      progressLine({ status: 'success' }) +
      '{"status":"never finished"}';
    for (let i = 0; i < text.length; i += 7) {
      await write(res, text.slice(i, i + 7));
      await sleep(1);
    }
  } else if (scenario === 'pull-error') {
    await write(res, progressLine({ status: 'pulling manifest' }));
    await write(res, progressLine({ error: `pull model manifest: file does not exist` }));
    await write(res, progressLine({ status: 'success' }));
  } else if (scenario === 'pull-huge-line') {
    await write(res, progressLine({ status: 'pulling manifest' }));
    await write(res, progressLine({ status: 'x'.repeat(3 << 20) }));
    await write(res, progressLine({ status: 'success' }));
  } else if (scenario === 'pull-lines') {
    const paced = state.intervalMs > 0;
    for (let i = 0; i < state.lines; i++) {
      if (paced) await sleep(state.intervalMs);
      const status = paced ? `pulling ${model} sent=${Date.now()}` : `pulling ${model}`;
      await write(res, progressLine({ status, digest: 'sha256:6a0746a1ec1a', total: state.lines, completed: i + 1 }));
    }
  } else {
    for (const fields of NORMAL_PULL) await write(res, progressLine(fields));
  }
  res.end();
}

function chatAnswer(request, content) {
  return {
    model: request.model,
    created_at: new Date().toISOString(),
    message: { role: 'assistant', content },
    done_reason: 'stop',
    done: true,
    total_duration: 4883583458,
    load_duration: 1334875,
    prompt_eval_count: 26,
    prompt_eval_duration: 342546000,
    eval_count: 282,
    eval_duration: 4535599000,
  };
}

function installedEntry(model) {
  const wanted = model.includes(':') ? model : `${model}:latest`;
  return INSTALLED.models.find((entry) => entry.name === wanted);
}

// Ollama's /api/show for an installed model: its details and what the model
// file states, the context length among them.
function showAnswer(entry) {
  const architecture = entry.details.family;
  return {
    license: 'Apache License Version 2.0, January 2004',
    modelfile: `FROM ${entry.name}\nPARAMETER stop "<|eot_id|>"`,
    parameters: 'stop "<|eot_id|>"',
    template: '{{ .Prompt }}',
    details: { parent_model: '', ...entry.details, families: [architecture] },
    model_info: {
      'general.architecture': architecture,
      'general.parameter_count': 3212749888,
      [`${architecture}.context_length`]: state.contextLength,
      [`${architecture}.embedding_length`]: 3072,
    },
    capabilities: ['completion', 'tools'],
    modified_at: entry.modified_at,
  };
}

// Ollama's /api/ps: the models loaded in memory now.
function runningAnswer() {
  return {
    models: state.loaded.map((name) => {
      const entry = installedEntry(name) ?? INSTALLED.models[0];
      return {
        name,
        model: name,
        size: 3394470912,
        digest: entry.digest,
        details: entry.details,
        expires_at: new Date(Date.now() + 5 * 60_000).toISOString(),
        size_vram: 1697235456,
        context_length: 8192,
      };
    }),
  };
}

// The answers about the server itself in the health scenarios.
const ODD_ABOUT = {
  '/api/version': { version: 12 },
  '/api/show': { details: 'Q4', model_info: [1, 2], capabilities: null },
  '/api/ps': { models: { name: 'llama3.2:3b' } },
};

function answerAbout(res, route, model, scenario) {
  const path = route.slice(route.indexOf(' ') + 1);
  if (scenario === 'health-odd') return sendJson(res, 200, ODD_ABOUT[path]);
  if (scenario === 'health-huge') return sendJson(res, 200, { version: 'x'.repeat(3 << 20), models: [] });
  if (path === '/api/version') return sendJson(res, 200, { version: VERSION });
  if (path === '/api/ps') return sendJson(res, 200, runningAnswer());
  const entry = installedEntry(model);
  if (entry === undefined) return sendJson(res, 404, { error: `model '${model}' not found` });
  return sendJson(res, 200, showAnswer(entry));
}

function echo(request) {
  const last = Array.isArray(request.messages) ? request.messages.at(-1) : undefined;
  return state.reply ?? `Echo: ${last?.content ?? ''}`;
}

// Answers a chat with the next step of the script.
async function answerScripted(res, request, step) {
  if (typeof step.delayMs === 'number') await sleep(step.delayMs);
  if (typeof step.status === 'number') {
    res.writeHead(step.status, { 'Content-Type': 'text/plain; charset=utf-8' }).end(step.body ?? '');
    return;
  }
  sendJson(res, 200, chatAnswer(request, typeof step.content === 'string' ? step.content : ''));
}

async function answerApi(req, res, body, record) {
  const { scenario } = state;
  let request = {};
  try {
    request = body.length > 0 ? JSON.parse(body) : {};
  } catch {
    sendJson(res, 400, { error: 'invalid character in request body' });
    return;
  }
  const model = typeof request.model === 'string' ? request.model : '';
  const route = `${req.method} ${req.url}`;
  const about = ['GET /api/version', 'POST /api/show', 'GET /api/ps'].includes(route);
  if (!about && !['GET /api/tags', 'POST /api/chat', 'POST /api/pull'].includes(route)) {
    res.writeHead(404, { 'Content-Type': 'text/plain' }).end('404 page not found');
    return;
  }
  if (about && scenario.startsWith('health-')) {
    if (scenario !== 'health-hang') answerAbout(res, route, model, scenario);
    return;
  }
  if (route === 'POST /api/chat' && state.chatScript.length > 0) {
    await answerScripted(res, request, state.chatScript.shift());
    return;
  }

  switch (scenario) {
    case 'hang':
      return; // the socket stays open until the client gives up
    case 'slow':
      await sleep(state.delayMs);
      break;
    case 'held':
      await new Promise((release) => state.held.push(release));
      break;
    case 'not-found':
      sendJson(res, 404, { error: `model '${model || 'llama3.2'}' not found` });
      return;
    case 'not-found-bare':
      sendJson(res, 404, {});
      return;
    case 'server-error-text':
      res.writeHead(500, { 'Content-Type': 'text/plain; charset=utf-8' }).end('Internal Server Error');
      return;
    case 'server-error-json':
      sendJson(res, 500, { error: 'llama runner process has terminated: signal: killed' });
      return;
    case 'not-json':
      res.writeHead(200, { 'Content-Type': 'text/html' }).end('<html><body>Not Ollama</body></html>');
      return;
    case 'invalid-utf8': {
      const bad = Buffer.from([0xff, 0xc3]);
      if (route === 'POST /api/pull') {
        res.writeHead(200, { 'Content-Type': 'application/x-ndjson' });
        res.write(progressLine({ status: 'pulling manifest' }));
        res.write(Buffer.concat([Buffer.from('{"status":"'), bad, Buffer.from('"}\n')]));
        res.end(progressLine({ status: 'success' }));
        return;
      }
      res.writeHead(200, { 'Content-Type': 'application/json' });
      res.end(Buffer.concat([
        Buffer.from('{"models":[{"name":"bad'), bad, Buffer.from('","size":1}],'),
        Buffer.from('"message":{"role":"assistant","content":"bad'), bad, Buffer.from('"}}\n'),
      ]));
      return;
    }
    case 'close-early':
      res.writeHead(200, { 'Content-Type': 'application/json', 'Content-Length': 1000 });
      res.write('{"models": [');
      setTimeout(() => res.socket?.destroy(), 20);
      return;
    case 'empty-reply':
      req.socket.destroy();
      return;
    default:
      break;
  }

  if (about) return answerAbout(res, route, model, scenario);
  if (route === 'GET /api/tags') {
    if (scenario === 'tags-no-models') return sendJson(res, 200, {});
    if (scenario === 'tags-null') return sendJson(res, 200, { models: null });
    if (scenario === 'tags-odd') {
      return sendJson(res, 200, { models: [{ name: 'no-size:latest' }, { name: 'minus:1b', size: -5 }, { name: 7, size: 1.5 }, 'not an object'] });
    }
    return sendJson(res, 200, INSTALLED);
  }
  if (route === 'POST /api/chat') return sendJson(res, 200, chatAnswer(request, state.reply ?? echo(request)));
  return streamPull(res, scenario, model, record);
}

function answerControl(req, res, body) {
  if (req.method === 'GET' && req.url === '/_fake/requests') return sendJson(res, 200, state.requests);
  if (req.method === 'DELETE' && req.url === '/_fake/requests') {
    state.requests = [];
    return sendJson(res, 200, {});
  }
  if (req.method === 'POST' && req.url === '/_fake/release') {
    const held = state.held.splice(0);
    for (const release of held) release();
    return sendJson(res, 200, { released: held.length });
  }
  if (req.method === 'PUT' && req.url === '/_fake/chat-script') {
    const { answers } = JSON.parse(body);
    state.chatScript = Array.isArray(answers) ? answers.filter((step) => typeof step === 'object' && step !== null) : [];
    return sendJson(res, 200, { steps: state.chatScript.length });
  }
  if (req.method === 'PUT' && req.url === '/_fake/scenario') {
    const change = JSON.parse(body);
    state.scenario = change.name ?? state.scenario;
    state.delayMs = change.delayMs ?? state.delayMs;
    state.lines = change.lines ?? state.lines;
    state.intervalMs = change.intervalMs ?? state.intervalMs;
    if ('reply' in change) state.reply = typeof change.reply === 'string' ? change.reply : undefined;
    if (Array.isArray(change.loaded)) state.loaded = change.loaded.filter((name) => typeof name === 'string');
    state.contextLength = change.contextLength ?? state.contextLength;
    return sendJson(res, 200, { scenario: state.scenario });
  }
  return sendJson(res, 404, { error: 'unknown control request' });
}

const server = http.createServer((req, res) => {
  const chunks = [];
  req.on('data', (chunk) => chunks.push(chunk));
  req.on('end', () => {
    const body = Buffer.concat(chunks).toString('utf8');
    if (!cors(req, res)) return;
    if (req.url.startsWith('/_fake/')) {
      answerControl(req, res, body);
      return;
    }
    const record = { method: req.method, path: req.url, headers: req.headers, body, at: Date.now() };
    state.requests.push(record);
    // The client went away before the whole answer was sent: it stopped the request.
    res.on('close', () => {
      if (!res.writableFinished) record.goneAt = Date.now();
    });
    answerApi(req, res, body, record).catch(() => res.destroy());
  });
});
server.keepAliveTimeout = 5000;

server.listen(Number(option('port', '0')), '127.0.0.1', () => {
  process.stdout.write(`listening on http://127.0.0.1:${server.address().port}\n`);
});

function stop() {
  server.closeAllConnections();
  server.close(() => process.exit(0));
}
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
if (args.includes('--exit-on-stdin-close')) {
  process.stdin.on('end', stop);
  process.stdin.on('error', stop);
  process.stdin.resume();
}

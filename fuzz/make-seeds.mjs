// Writes the seed corpora in fuzz/corpus/ from the shared samples (the URL
// standard's test cases, Ollama's answers) and from texts shaped like the
// page's own messages. Run from the repository root:
//   node fuzz/make-seeds.mjs [TESTDATA] [STORE_CLI]
// STORE_CLI (the test build's nivra-store-cli) makes real data files.
import { createHash } from "node:crypto";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const testdata = process.argv[2] ?? process.env.NIVRA_TESTDATA ?? "../shared/testdata";
const storeCli = process.argv[3];

function seed(target, bytes) {
  const data = Buffer.isBuffer(bytes) ? bytes : Buffer.from(bytes, "utf8");
  const folder = join("fuzz/corpus", target);
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, createHash("sha1").update(data).digest("hex")), data);
}
const prefixed = (prefix, text) => Buffer.concat([Buffer.from(prefix), Buffer.from(text, "utf8")]);
const sample = (name) => readFileSync(join(testdata, name), "utf8");

// Key texts: the stored form, other cases and white space, near misses.
const key = "6e697672612d66757a7a2d6b657900010203040506070809" + "0a0b0c0d0e0f1011";
for (const text of [key, key.toUpperCase(), ` ${key}\n`, `\u00a0\ufeff${key}\u3000`,
  key.slice(1), `${key}0`, key.replace("6e", "g6"), "", "\u2028".repeat(32)]) {
  seed("key_text", text);
}

// Endpoints: every input of the URL standard's cases, hosts of its IDNA
// cases (one in twelve) as endpoints, and the endpoints users type.
for (const file of ["urltestdata.json", "urltestdata-javascript-only.json"]) {
  for (const test of JSON.parse(sample(`wpt-url/${file}`))) {
    if (typeof test === "object" && typeof test.input === "string") seed("endpoint", test.input);
  }
}
JSON.parse(sample("wpt-url/IdnaTestV2.json"))
  .filter((test) => typeof test === "object")
  .filter((_, index) => index % 12 === 0)
  .forEach((test) => seed("endpoint", `http://${test.input}:11434/`));
for (const text of ["http://localhost:11434", " http://127.0.0.1:11434/api ", "http://[::1]:11434",
  "http://0.0.0.0", "http://127.1:11434", "http://0x7f.0.0.1/", "https://localhost:11434",
  "http://localhost.:11434", "http://user:pw@localhost:11434/#x", "http://%6c%6fcalhost/"]) {
  seed("endpoint", text);
}

// Download lines: the first byte picks the chunk size.
for (const name of ["pull-stream.ndjson", "pull-stream-error.ndjson", "pull-nonstream.json"]) {
  for (const chunk of ["\x00", "\x01", "\x07"]) seed("pull_progress", prefixed(chunk, sample(`ollama/${name}`)));
}

// Whole answers: two bytes of status (status - 100) before the body.
const status = (code) => Buffer.from([(code - 100) >> 8, (code - 100) & 0xff]);
for (const [name, code] of [["tags.json", 200], ["chat-nonstream.json", 200],
  ["pull-nonstream.json", 200], ["error-404-model-not-found.json", 404],
  ["error-404-model-not-found-legacy.json", 404], ["error-generic.json", 500]]) {
  seed("ollama_answer", prefixed(status(code), sample(`ollama/${name}`)));
}

// Page messages: 0x00 and a script message, or 0x01 and save bodies split by 0x1e.
const token = "fuzz-token";
const doc = { version: 3, language: "en", notes: [{ id: "n1", text: "Heute <b>war</b> \u202egut" }],
  selfMap: { items: [] }, dialogs: [] };
const messages = [
  { token, command: "load_data" },
  { token, command: "save_data", args: { json: JSON.stringify(doc) } },
  { token, command: "save_data", args: { json: "\ud800" } },
  { token, command: "clear_data", args: {} },
  { token, command: "ollama_models", args: { endpoint: "http://localhost:11434" } },
  { token, command: "ollama_pull", args: { endpoint: "http://localhost:11434", model: "qwen2.5:3b" } },
  { token, command: "ollama_chat", args: { endpoint: "http://localhost:11434", model: "m",
    messages: [{ role: "system", content: "Be brief." }, { role: "user", content: "Hi" }],
    options: { temperature: 0.2, max_tokens: 900, context_tokens: 8192,
      json_schema: { type: "object", properties: { a: { type: "string" } } } } } },
  { token, command: "nope" },
  { token: "other", command: "load_data" },
  [token, "load_data"],
];
for (const message of messages) seed("page_message", prefixed("\x00", JSON.stringify(message)));
const whole = JSON.stringify(doc);
const changes = (generation, order, members) => JSON.stringify({ generation, order,
  members: Object.fromEntries(Object.entries(members).map(([k, v]) => [k, v])) });
seed("page_message", prefixed("\x01", [whole,
  changes(1, ['"version"', '"language"', '"notes"', '"selfMap"', '"dialogs"'], { '"language"': "ru" }),
  changes(2, ['"version"', '"notes"', '"dialogs"', '"extra"'], { '"extra"': [1, { b: null }] }),
].join("\x1e")));
seed("page_message", prefixed("\x01", [whole, changes(5, ['"version"'], {})].join("\x1e")));
seed("page_message", prefixed("\x01", "[1,2]\x1e" + changes(1, [], {})));

// Request paths of the embedded page.
for (const path of ["/", "", "/index.html", "/assets/index-dgKwYSkw.js", "/guide", "/guide/",
  "/licenses/Inter-OFL-1.1.txt", "/%61ssets/index-B1FYt-C6.css", "/../../etc/passwd",
  "/assets/%2e%2e/index.html", "/favicon.svg?x=1#y", "//index.html", "/%", "/%zz"]) {
  seed("page_path", path);
}

// Data files: 0x00 and a file as it lies on disk, 0x01 and a document to
// save and load, 0x02 and a document whose saved file gets one byte changed.
for (const text of [whole, "", "{}", "\u00e4\u{1f600}", "\xff"]) {
  seed("data_file", prefixed("\x01", text));
  seed("data_file", prefixed("\x02", text));
}
seed("data_file", Buffer.from([0x01, 0xc3, 0x28]));
seed("data_file", prefixed("\x00", "NIVRA-ENC-1"));
seed("data_file", prefixed("\x00", "NIVRA-ENC-1" + "\x00".repeat(12 + 16)));
if (storeCli) {
  const folder = mkdtempSync(join(tmpdir(), "nivra-seeds-"));
  writeFileSync(join(folder, "key"), key);
  for (const text of [whole, "null", ""]) {
    const file = join(folder, "nivra-data.bin");
    execFileSync(storeCli, ["save", file, join(folder, "key")], { input: text });
    seed("data_file", Buffer.concat([Buffer.from([0]), readFileSync(file)]));
  }
}

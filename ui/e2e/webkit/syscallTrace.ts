// Runs Nivra under strace (all its processes, the webview's included) and
// reads back what it tried on the network and which files and folders it
// created with which permissions.
import { chmodSync, existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { nivraBinary } from './webdriver';
import { eventually } from '../eventually';

const TRACED = ['connect', 'sendto', 'sendmsg', 'sendmmsg', 'open', 'openat', 'creat', 'mkdir', 'mkdirat'];

export class SyscallTrace {
  private constructor(readonly launcher: string, readonly log: string) {}

  /**
   * Writes, in `folder`, a launcher to start in Nivra's place and names the log.
   * The launcher does not replace itself with strace, so a driver that ends
   * the launcher leaves the traced Nivra to finish and its log whole.
   */
  static prepare(folder: string): SyscallTrace {
    const launcher = join(folder, 'nivra-traced');
    const log = join(folder, 'syscalls.log');
    writeFileSync(launcher, `#!/bin/sh\nstrace -f --seccomp-bpf -q -s 0 -o '${log}' -e trace=${TRACED.join(',')} '${nivraBinary}' "$@"\n`);
    chmodSync(launcher, 0o755);
    return new SyscallTrace(launcher, log);
  }

  // Lines of other threads may cut a call in two ("<unfinished ...>" and
  // "<... resumed>"); its arguments all stay on the first line.
  private lines(): string[] {
    return existsSync(this.log) ? readFileSync(this.log, 'utf8').split('\n') : [];
  }

  /** Waits until the first traced process (Nivra itself) has ended. */
  async waitForExit(timeoutMs = 60_000): Promise<void> {
    await eventually(() => {
      const lines = this.lines();
      // strace pads a pid to five columns: "4242  +++ exited with 0 +++".
      const root = /^(\d+) /.exec(lines[0] ?? '')?.[1];
      const exited = root === undefined ? undefined : new RegExp(`^${root} +\\+\\+\\+ `);
      return exited !== undefined && lines.some((line) => exited.test(line));
    }, 'Nivra to exit', { timeoutMs, everyMs: 100 });
  }

  /** Every internet address a connect or send went to ("127.0.0.1:11434", "[::1]:80"). */
  internetPeers(): string[] {
    const peers: string[] = [];
    for (const line of this.lines()) {
      if (!/ (connect|sendto|sendmsg|sendmmsg)\(/.test(line)) continue;
      for (const match of line.matchAll(/sa_family=AF_INET, sin_port=htons\((\d+)\), sin_addr=inet_addr\("([^"]+)"\)/g)) {
        peers.push(`${match[2] ?? ''}:${match[1] ?? ''}`);
      }
      for (const match of line.matchAll(/sa_family=AF_INET6, sin6_port=htons\((\d+)\).*?inet_pton\(AF_INET6, "([^"]+)"/g)) {
        peers.push(`[${match[2] ?? ''}]:${match[1] ?? ''}`);
      }
    }
    return peers;
  }

  /** Address families other than local sockets, internet and netlink that anything was sent to. */
  otherFamilies(): string[] {
    const families = new Set<string>();
    for (const line of this.lines()) {
      if (!/ (connect|sendto|sendmsg|sendmmsg)\(/.test(line)) continue;
      for (const match of line.matchAll(/sa_family=(AF_\w+)/g)) {
        const family = match[1] ?? '';
        if (!['AF_UNIX', 'AF_INET', 'AF_INET6', 'AF_NETLINK', 'AF_UNSPEC'].includes(family)) families.add(family);
      }
    }
    return [...families];
  }

  /**
   * Every file and folder the processes asked to create (open with O_CREAT,
   * creat, mkdir), with the permissions asked for; calls that failed are left out.
   */
  created(): { path: string; mode: string }[] {
    const created: { path: string; mode: string }[] = [];
    for (const line of this.lines()) {
      if (/ = -1 /.test(line)) continue;
      const match =
        /(?:open|openat)\((?:[^,]+, )?"([^"]+)", [^,)]*O_CREAT[^,)]*, (0\d+)(?:\)| <unfinished)/.exec(line) ??
        /(?:creat|mkdir|mkdirat)\((?:[^,]+, )?"([^"]+)", (0\d+)(?:\)| <unfinished)/.exec(line);
      if (match) created.push({ path: match[1] ?? '', mode: match[2] ?? '' });
    }
    return created;
  }
}

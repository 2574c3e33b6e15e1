// The privacy settings page: every control writes straight into the
// document's settings; the save cycle stores each change.

import { clearAppData } from '../document/persistence';
import type { Settings } from '../document/types';
import { usePlatform } from '../platform/PlatformContext';
import type { SnapshotStore } from '../platform/snapshots';
import { useReplaceStored } from '../shell/DocumentReplacement';
import { PageHeader } from '../shell/PageHeader';
import type { PageProps } from '../shell/pageProps';
import { useTexts } from '../shell/texts';
import { DangerCard } from './DangerCard';
import { DialogDefaultsCard } from './DialogDefaultsCard';
import { LanguageCard } from './LanguageCard';
import { ModelHealthCard } from './ModelHealthCard';
import { PromiseCard } from './PromiseCard';
import { ProviderCard } from './ProviderCard';
import { RecoveryCodeCard } from './RecoveryCodeCard';
import { resetAllData } from './reset';
import { changeSetting } from './updates';

export function SettingsPage({ data, update }: Pick<PageProps, 'data' | 'update'>) {
  const platform = usePlatform();
  const replaceStored = useReplaceStored();
  const t = useTexts().settings;
  const { settings } = data;
  const desktop = platform.mode === 'desktop';
  const change = <Key extends keyof Settings>(key: Key, value: Settings[Key]) => {
    update((current) => changeSetting(current, key, value));
  };
  const reset = async () => {
    // "Everything" includes the snapshots; the question says how many go.
    const snapshots = await snapshotCount(platform.snapshots);
    return resetAllData(
      {
        confirm: (question) => platform.confirm(question),
        clear: () => clearAppData(platform.storage),
        replaceStored,
      },
      snapshots > 0 ? t.dangerConfirmWithSnapshots({ count: snapshots }) : t.dangerConfirm,
      settings.language,
    );
  };
  return (
    <div className="page-narrow">
      <PageHeader eyebrow={t.eyebrow} title={t.title} lead={desktop ? t.leadEncrypted : t.leadBrowser} />
      <LanguageCard
        language={settings.language}
        provider={settings.provider}
        choose={(language) => {
          change('language', language);
        }}
      />
      <PromiseCard />
      <ProviderCard settings={settings} desktop={desktop} change={change} />
      <ModelHealthCard endpoint={settings.ollamaEndpoint} model={settings.ollamaModel} />
      <DialogDefaultsCard settings={settings} change={change} />
      <RecoveryCodeCard />
      <DangerCard reset={reset} />
    </div>
  );
}

/** The snapshot files that "Delete everything" removes: readable ones and our own damaged ones. */
async function snapshotCount(store: SnapshotStore | undefined): Promise<number> {
  if (!store) return 0;
  try {
    const { snapshots, unreadable } = await store.list();
    return snapshots.length + unreadable.filter((entry) => entry.kind === 'damaged').length;
  } catch {
    // The question is asked without a count; the deletion itself reports any failure.
    return 0;
  }
}

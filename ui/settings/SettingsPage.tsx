// The privacy settings page: every control writes straight into the
// document's settings; the save cycle stores each change.

import type { AppData, DocumentUpdate, Settings } from '../document/types';
import { PageHeader } from '../shell/PageHeader';
import { useTexts } from '../shell/texts';
import { DangerCard } from './DangerCard';
import { DialogDefaultsCard } from './DialogDefaultsCard';
import { LanguageCard } from './LanguageCard';
import { PromiseCard } from './PromiseCard';
import { ProviderCard } from './ProviderCard';
import { resetAllData } from './reset';

export interface SettingsPlatform {
  readonly mode: 'desktop' | 'browser';
  readonly confirm: (question: string) => boolean | Promise<boolean>;
  /** Removes all stored data and answers a fresh document. */
  readonly clearData: () => Promise<AppData>;
}

export interface SettingsPageProps {
  readonly data: AppData;
  readonly update: (update: DocumentUpdate) => void;
  readonly platform: SettingsPlatform;
}

export function SettingsPage({ data, update, platform }: SettingsPageProps) {
  const t = useTexts().settings;
  const { settings } = data;
  const desktop = platform.mode === 'desktop';
  const change = (changes: Partial<Settings>) => {
    update((current) => ({ ...current, settings: { ...current.settings, ...changes } }));
  };
  const reset = () =>
    resetAllData(
      {
        confirm: platform.confirm,
        clear: platform.clearData,
        replace: (fresh) => {
          update(() => fresh);
        },
      },
      t.dangerConfirm,
      settings.language,
    );
  return (
    <div className="page-narrow">
      <PageHeader eyebrow={t.eyebrow} title={t.title} lead={desktop ? t.leadEncrypted : t.leadBrowser} />
      <LanguageCard
        language={settings.language}
        provider={settings.provider}
        choose={(language) => {
          change({ language });
        }}
      />
      <PromiseCard />
      <ProviderCard settings={settings} desktop={desktop} change={change} />
      <DialogDefaultsCard settings={settings} change={change} />
      <DangerCard reset={reset} />
    </div>
  );
}

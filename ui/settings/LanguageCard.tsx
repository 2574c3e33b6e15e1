import { useId, useRef, type KeyboardEvent } from 'react';
import { LANGUAGES, textsFor, type Language } from '../i18n/languages';
import { Button, Card } from '../shell/elements';
import { useTexts } from '../shell/texts';

export interface LanguageCardProps {
  readonly language: Language;
  readonly provider: string;
  readonly choose: (language: Language) => void;
}

/** Three buttons that act as one radio group; each names its language in that language. */
export function LanguageCard({ language, provider, choose }: LanguageCardProps) {
  const t = useTexts().settings;
  const headingId = useId();
  const group = useRef<HTMLDivElement>(null);
  // A radio group is one stop for Tab; the arrow keys move the choice along it.
  const onKeyDown = (event: KeyboardEvent) => {
    const step = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 }[event.key];
    if (step === undefined) return;
    event.preventDefault();
    const next = (LANGUAGES.indexOf(language) + step + LANGUAGES.length) % LANGUAGES.length;
    choose(LANGUAGES[next] ?? language);
    group.current?.querySelectorAll<HTMLElement>('[role="radio"]')[next]?.focus();
  };
  return (
    <Card className="stack" data-card="language">
      <h3 id={headingId}>{t.languageTitle}</h3>
      <div className="action-row" role="radiogroup" aria-labelledby={headingId} ref={group} onKeyDown={onKeyDown}>
        {LANGUAGES.map((code) => (
          <Button
            key={code}
            role="radio"
            aria-checked={code === language}
            tabIndex={code === language ? 0 : -1}
            lang={code}
            size="sm"
            variant={code === language ? 'primary' : 'ghost'}
            onClick={() => {
              choose(code);
            }}
          >
            {textsFor(code).languageName}
          </Button>
        ))}
      </div>
      <p className="muted">{t.languageHint}</p>
      {language === 'ru' && provider === 'ollama' && <p className="muted">{t.russianHint}</p>}
    </Card>
  );
}

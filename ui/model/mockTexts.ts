// The texts of the offline placeholder reflection, per language.

import type { AnswerLanguage } from './prompts';

export interface MockTexts {
  readonly intro: string;
  readonly mirror: (params: { excerpt: string }) => string;
  readonly empty: string;
  readonly hypothesesTitle: string;
  readonly hypotheses: readonly string[];
  readonly questionsTitle: string;
  readonly questions: readonly string[];
}

const MOCK_TEXTS: Readonly<Record<AnswerLanguage, MockTexts>> = {
  en: {
    intro: 'I’m hearing a few threads, held as hypotheses rather than truth.',
    mirror: ({ excerpt }) => `Mirror: ${excerpt}`,
    empty: 'There is not much text yet, so the reflection should stay very light.',
    hypothesesTitle: 'Possible hypotheses:',
    hypotheses: [
      'There may be a desire that is already present but not yet fully permitted.',
      'A protective part may be trying to slow the decision down, perhaps for good reasons.',
      'The useful question may not be ‘what is correct?’ but ‘what remains alive when I imagine living with this choice?’',
    ],
    questionsTitle: 'Questions:',
    questions: [
      'Which sentence feels alive, even if uncomfortable?',
      'Which part of you wants more time?',
      'What would be a small reversible experiment?',
    ],
  },
  ru: {
    intro: 'Я слышу несколько нитей — как гипотезы, а не как истину.',
    mirror: ({ excerpt }) => `Зеркало: ${excerpt}`,
    empty: 'Текста пока немного, поэтому отражение должно оставаться очень лёгким.',
    hypothesesTitle: 'Возможные гипотезы:',
    hypotheses: [
      'Возможно, желание уже есть, но ещё не до конца разрешено.',
      'Защитная часть, возможно, пытается замедлить решение — и, может быть, у неё есть на то причины.',
      'Полезный вопрос, возможно, не «как правильно?», а «что остаётся живым, когда я представляю жизнь с этим выбором?»',
    ],
    questionsTitle: 'Вопросы:',
    questions: [
      'Какое предложение ощущается живым, даже если оно неудобно?',
      'Какая ваша часть хочет больше времени?',
      'Каким мог бы быть маленький обратимый эксперимент?',
    ],
  },
  de: {
    intro: 'Ich höre ein paar Fäden heraus – als Hypothesen, nicht als Wahrheit.',
    mirror: ({ excerpt }) => `Spiegel: ${excerpt}`,
    empty: 'Es gibt noch nicht viel Text, deshalb sollte die Reflexion ganz leicht bleiben.',
    hypothesesTitle: 'Mögliche Hypothesen:',
    hypotheses: [
      'Vielleicht gibt es einen Wunsch, der schon da ist, aber noch nicht ganz erlaubt.',
      'Ein schützender Anteil versucht vielleicht, die Entscheidung zu bremsen – womöglich aus guten Gründen.',
      'Die hilfreiche Frage ist vielleicht nicht „Was ist richtig?“, sondern „Was bleibt lebendig, wenn ich mir vorstelle, mit dieser Entscheidung zu leben?“',
    ],
    questionsTitle: 'Fragen:',
    questions: [
      'Welcher Satz fühlt sich lebendig an, auch wenn er unbequem ist?',
      'Welcher Teil von dir möchte mehr Zeit?',
      'Was wäre ein kleines, umkehrbares Experiment?',
    ],
  },
};

export function mockTextsFor(language: AnswerLanguage): MockTexts {
  return MOCK_TEXTS[language];
}

// The seven built-in sessions of the route, in route order. These English
// texts are what the document stores; each language's text table overrides
// them on screen and in prompts.

import type { SessionDefinition } from './types';

const BUILT_IN_AT = '2026-01-01T00:00:00.000Z';

function session(
  id: string,
  title: string,
  subtitle: string,
  description: string,
  ritual: string,
  prompts: readonly string[],
): SessionDefinition {
  return { id, title, subtitle, description, ritual, prompts, createdAt: BUILT_IN_AT, updatedAt: BUILT_IN_AT };
}

export const builtInSessions: readonly SessionDefinition[] = Object.freeze([
  session(
    'desires',
    '1. Desires',
    'Let desire speak before it is judged.',
    'Name what wants to move in you. Do not force a plan. Let weak, strange, contradictory desires appear.',
    'Write for 10 minutes without making it practical.',
    [
      'What keeps returning, even when I dismiss it?',
      'What do I want before I explain why it is unrealistic?',
      'Which desire feels quiet but alive?',
      'What would I allow myself to want if nobody had to understand it?',
    ],
  ),
  session(
    'fears',
    '2. Fears',
    'Meet the guards at the gate.',
    'Explore the fears, prohibitions, shame, loyalty, and imagined consequences that surround desire.',
    'Write from the voice that says: no, dangerous, impossible, too much.',
    [
      'What am I afraid would happen if I moved toward this?',
      'Whose disappointment or judgment do I imagine?',
      'What old rule might be protecting me?',
      'What part of me thinks wanting this is not allowed?',
    ],
  ),
  session(
    'repeating_patterns',
    '3. Repeating scenarios',
    'Notice the loop before trying to escape it.',
    'Look at repeated relationship, work, and life situations. Nivra treats patterns as hypotheses, not verdicts.',
    'Describe three scenes that feel strangely familiar.',
    [
      'Which situation do I keep finding myself in?',
      'What role do I often take in this scene?',
      'Where does the loop usually begin?',
      'What do I do that protects me but may also keep me stuck?',
    ],
  ),
  session(
    'inner_parts',
    '4. Internal parts',
    'Let the inner parliament speak.',
    'Map the voices inside: protector, critic, tired part, ambitious part, child, free part, loyal part, angry part.',
    'Give each voice a name and one sentence.',
    [
      'Which part of me wants change?',
      'Which part resists? What is it protecting?',
      'Which part is tired of being ignored?',
      'What would each part ask from me this week?',
    ],
  ),
  session(
    'body_energy',
    '5. Body and energy',
    'Use the body as a witness, not a dictator.',
    'Notice expansion, contraction, fatigue, excitement, heaviness, pressure, and aliveness around choices.',
    'Scan your body before writing. Then write from sensation, not explanation.',
    [
      'Where do I feel yes, no, and maybe in my body?',
      'Which option gives energy, even if it scares me?',
      'Which option drains me, even if it looks correct?',
      'What does rest know that ambition does not?',
    ],
  ),
  session(
    'future_simulation',
    '6. Simulation of variants',
    'Walk several paths without choosing too quickly.',
    'Simulate possible futures. Nivra does not decide for you; it helps you feel the costs, needs, tensions, and aliveness in each variant.',
    'Choose 2\u20134 variants and write one ordinary day in each future.',
    [
      'What future version of me lives in each option?',
      'What does each path cost? What does it give?',
      'What remains alive in this future?',
      'What would I grieve if I chose this?',
    ],
  ),
  session(
    'small_next_step',
    '7. Small next decision',
    'Choose a small movement, not a dramatic identity.',
    'Turn the working map into one small, reversible, honest next step for the coming week.',
    'Write one step that is small enough to actually do and meaningful enough to matter.',
    [
      'What is one small action that would respect what I learned?',
      'What can I test without making a final life decision?',
      'What support, boundary, or rest do I need first?',
      'How will I know if this step was useful?',
    ],
  ),
]);

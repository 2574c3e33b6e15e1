import fc from 'fast-check';

// Property tests draw new random inputs on every run. `make test` sets FC_SEED
// so that its runs replay the same inputs and a failure can be reproduced;
// a plain `npx vitest` keeps exploring.
const seed = process.env.FC_SEED;
if (seed !== undefined && seed !== '') {
  fc.configureGlobal({ seed: Number.parseInt(seed, 10) });
}

// A whole game on the page by taps alone, on a phone's screen, in the
// browser engine of --engine; then another game afresh. The options are
// web_support.mjs's.

import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  answerNamesInPage, banner, checkWholeGame, kGolden, kTexts, kTurns, logTextInPage,
  openSession, options, serveSite,
} from './web_support.mjs';

let site;
let session;
before(async () => {
  site = await serveSite(options.site);
  session = await openSession({ width: 360, height: 740, phone: true });
});
after(async () => {
  await session?.close();
  await site?.close();
});

const log = () => session.evaluate(logTextInPage);
const answers = () => session.evaluate(answerNamesInPage);
async function waitForAnswers(wanted) {
  await session.waitFor((names) => {
    const group = [...document.querySelectorAll('[role=group]')]
      .find((element) => element.getAttribute('aria-label') === 'Answers');
    const shown = group ? [...group.querySelectorAll('button')]
      .map((b) => (b.getAttribute('aria-label') ?? b.textContent).replace(/\s+/g, ' ').trim())
      : [];
    return typeof names === 'number' ? shown.length === names
      : names.every((name) => shown.includes(name));
  }, `the answers ${wanted}`, wanted);
}
async function waitForLog(wanted) {
  await session.waitFor((text) => [...document.querySelectorAll('[role=log]')]
    .some((element) => element.textContent.includes(text)), `"${wanted}" in the log`, wanted);
}

// A tap, at a person's pace: new buttons take no tap for a moment. It never
// puts the focus in a field, which would open a phone's keyboard over the
// answers.
async function tap(name) {
  await new Promise((done) => { setTimeout(done, 500); });
  await session.tap('button', name);
  assert.equal(await session.evaluate(() => document.activeElement?.matches(
    'input, textarea, [contenteditable]:not([contenteditable=false])') ?? false), false,
  `the tap on ${name} focused a field`);
}

// The golden game's text up to its first question, as a game played by
// taps says it: the menu's key there is a tap, so no error.
const kGoldenStart = (() => {
  const before = kGolden.output.slice(0, kGolden.output.indexOf(banner(1)));
  assert.ok(before.includes(kTexts.kMenuError));
  return before.replace(kTexts.kMenuError, '');
})();

test(`a whole game by taps at 360 x 740 in ${options.engine}, then another`, async () => {
  await session.goto(site.url);
  await waitForAnswers(['P. play', 'I. instructions', 'Q. quit']);
  await tap('I. instructions');
  await waitForAnswers(['Continue']);
  // Where the transcript marks a pause, the page shows words of its own.
  const firstMark = kGoldenStart.indexOf(kGolden.pauseMark);
  const pause = (await log()).slice(firstMark);
  assert.notEqual(pause.trim(), '', 'the pause has words');
  await tap('Continue');
  await waitForAnswers(['Continue']);
  await tap('Continue');
  const choicesByTurn = [];
  for (let turn = 1; turn <= kTurns; ++turn) {
    await waitForLog(banner(turn));
    await waitForAnswers(4);
    const choices = await answers();
    choicesByTurn.push(choices);
    if (turn === 1) await session.screenshot(join(options.out, `${options.engine}-question.png`));
    // Each answer in turn, a, b, c, d, a, ...: right ones and wrong ones.
    await tap(choices[(turn - 1) % 4]);
  }
  await waitForAnswers(['Continue']);
  await tap('Continue');
  await session.waitFor(() => [...document.querySelectorAll('button')]
    .some((b) => b.textContent === 'Play again' && !b.hidden), 'Play again');
  await session.waitFor(() => [...document.querySelectorAll('[role=status]')]
    .some((status) => status.textContent.includes('The game is over.')), 'the game over status');
  await session.screenshot(join(options.out, `${options.engine}-over.png`));
  const text = await log();
  const { rights, score, before } = checkWholeGame(text, { choicesByTurn });
  assert.equal(before, kGoldenStart.replaceAll(kGolden.pauseMark, pause));
  console.log(`${options.engine}: ${kTurns} turns, ${rights} right, scored ${score}`);

  await tap('Play again');
  await waitForAnswers(['P. play', 'I. instructions', 'Q. quit']);
  const again = await log();
  assert.ok(!again.includes(banner(1)), 'the new game starts afresh');
  assert.ok(text.startsWith(again), 'with the same title and menu');
});

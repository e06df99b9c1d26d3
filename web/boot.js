// Runs before the page's module, as a classic script: a browser that cannot
// run the module says nothing on the page by itself, so this says why.
(function () {
  'use strict';
  var trouble = document.getElementById('trouble');
  function say(text, command) {
    var line = document.createElement('p');
    line.textContent = text;
    if (command) {
      var code = document.createElement('code');
      code.textContent = command;
      line.append(' ', code);
    }
    trouble.replaceChildren(line);
  }
  if (location.protocol === 'file:') {
    say('Ponderoo cannot play from a file: the browser runs its program ' +
        'only when a web server hands it over. Serve the folder instead, ' +
        'for instance with', 'python3 -m http.server -d build/web/site');
    return;
  }
  document.getElementById('page-script').addEventListener('error', function () {
    say('Ponderoo could not load its page\'s script. Check the connection ' +
        'and reload the page.');
  });
}());

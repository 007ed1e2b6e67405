// The page of qmr-host serve. It shows what the server's state says and sends each thing the person does to
// the server's JSON API, one request at a time and in order, so that the session the server records is the
// person's own. It keeps no state of the bench's: after every answer it draws the state it was given.
//
// Another page (a second tab) may act on the same session. This page learns of it by asking the server's
// version now and then, and draws the state anew when it is behind; every request that names a window says
// which view of it the page showed (and a row, which text), so that a click on what was there before is
// refused, not done on what is there now.
"use strict";

// Pixels per dialog unit.
const SCALE = 1.5;
// How often the page asks whether it is behind, in milliseconds.
const POLL_INTERVAL = 1000;

const page = {
  state: null,
  transcriptSize: 0,
  queue: Promise.resolve(),
  waiting: 0, // requests queued or on their way
  frontId: null, // the front window when the page last drew
};

function element(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (name === "class") node.className = value;
    else if (name.startsWith("on")) node.addEventListener(name.slice(2), value);
    else if (value === true) node.setAttribute(name, "");
    else if (value !== false && value !== null && value !== undefined) node.setAttribute(name, value);
  }
  for (const child of children) node.append(child);
  return node;
}

function showStatus(text, isError) {
  const status = document.getElementById("status");
  status.textContent = text;
  status.classList.toggle("error", Boolean(isError));
}

// ----- Talking to the server: one request after the other.

function enqueue(work) {
  page.waiting += 1;
  page.queue = page.queue.then(work).catch((error) => showStatus(String(error), true))
    .finally(() => { page.waiting -= 1; });
  return page.queue;
}

async function request(method, path, body) {
  const options = { method, headers: {} };
  if (body !== undefined) {
    options.headers["Content-Type"] = "application/json";
    options.body = JSON.stringify(body);
  }
  const response = await fetch(path, options);
  const text = await response.text();
  let json = null;
  try {
    json = JSON.parse(text);
  } catch (ignored) {
    // A reply that is not JSON (the script) is the text itself.
  }
  return { status: response.status, json, text };
}

// What the page shows of the window the request names, as the state gave it, when the request is sent: after
// the answers to the page's own requests before it. A key goes to the front window, and so does an alert's
// button.
function seen(body) {
  const sent = { ...body };
  if ((sent.action === "key" || sent.action === "acknowledge") && sent.window === undefined && page.state?.front)
    sent.window = page.state.front.id;
  const window = page.state?.windows.find((each) => each.id === sent.window);
  if (window) sent.view = window.view;
  return sent;
}

async function drawState() {
  const answer = await request("GET", `/api/state?from=${page.transcriptSize}`);
  if (answer.status === 200) draw(answer.json);
  else showStatus((answer.json && answer.json.error) || `the server answered ${answer.status}`, true);
}

function act(route, body) {
  return enqueue(async () => {
    const answer = await request("POST", `/api/${route}?from=${page.transcriptSize}`, route === "user" ? seen(body) : body);
    if (answer.json && answer.json.state) draw(answer.json.state);
    if (answer.status === 200) {
      showStatus(answer.json.line, false);
    } else if (answer.json && answer.json.stale) {
      // Another page has acted since this one drew: it shows what is there now, and says so.
      await drawState();
      showStatus(`${answer.json.error}: another page has acted meanwhile. This page now shows what is there; look and act again.`, true);
    } else {
      showStatus((answer.json && answer.json.error) || `the server answered ${answer.status}`, true);
    }
  });
}

function refresh() {
  return enqueue(drawState);
}

function userAction(body) {
  return act("user", body);
}

// Draws the state anew when another page has acted, unless this page has requests of its own on their way,
// whose answers bring the state anyway.
async function poll() {
  if (!page.state || page.waiting > 0 || document.hidden) return;
  try {
    const answer = await fetch("/api/version", { cache: "no-store" });
    const { version } = await answer.json();
    if (version !== page.state.version && page.waiting === 0) refresh();
  } catch {
    // The server has gone; the next request says so.
  }
}

// ----- The host's side.

function drawMenus(state) {
  const bar = document.getElementById("menubar");
  // A menu the user has open stays open when the page is drawn anew.
  const open = bar.querySelector(".menu-items:not([hidden])")?.dataset.place;
  bar.replaceChildren();
  const places = new Map();
  for (const menu of state.menus) {
    if (!places.has(menu.place)) places.set(menu.place, []);
    places.get(menu.place).push(menu);
  }
  const titles = { "window menu": "Window", "add-on menu": "Add-Ons" };
  for (const [place, menus] of places) {
    const list = element("ul", { class: "menu-items", role: "menu", hidden: place !== open, "data-place": place });
    for (const menu of menus) {
      list.append(element("li", { role: "none" },
        element("button", {
          type: "button", role: "menuitemcheckbox", "aria-checked": String(menu.checked),
          class: menu.checked ? "checked" : "", "data-menu": menu.id,
          onclick: () => { list.hidden = true; act("menu", { menu: menu.id }); },
        }, element("span", { class: "check" }, menu.checked ? "✓" : ""), menu.text)));
    }
    const opener = element("button", {
      type: "button", class: "menu-title", "aria-haspopup": "menu",
      onclick: () => {
        const wasHidden = list.hidden;
        for (const other of bar.querySelectorAll(".menu-items")) other.hidden = true;
        list.hidden = !wasHidden;
      },
    }, titles[place] || place);
    bar.append(element("div", { class: "menu" }, opener, list));
  }
  if (state.menus.length === 0) bar.append(element("span", { class: "empty" }, "The module registered no menus."));
}

function drawProject(state) {
  const select = document.getElementById("project-file");
  const chosen = select.value;
  select.replaceChildren(...state.projectFiles.map((file) =>
    element("option", { value: file.number }, `${file.number}. ${file.name}`)));
  if (chosen) select.value = chosen;
  document.getElementById("shared").checked = state.project.shared;
  document.getElementById("save-project").disabled = !state.canSaveProject;
  document.getElementById("save-project").title = state.canSaveProject
    ? "Writes the project to the file given with --save"
    : "Start qmr-host serve with --save FILE to save the project";

  const events = document.getElementById("events");
  events.replaceChildren(...state.events.map((event) =>
    element("button", { type: "button", title: event.meaning, "data-event": event.name,
      onclick: () => act("event", { event: event.name }) }, event.name)));
}

function checkbox(checked, label, onchange) {
  return element("input", { type: "checkbox", checked, "aria-label": label,
    onchange: (event) => onchange(event.target.checked) });
}

function drawLayers(state) {
  const body = document.querySelector("#layers tbody");
  body.replaceChildren(...state.project.layers.map((layer) => element("tr", { "data-layer": layer.name },
    element("td", {}, layer.name),
    element("td", {}, checkbox(layer.hidden, `${layer.name} hidden`, (on) => act("layer", { layer: layer.name, hidden: on }))),
    element("td", {}, checkbox(layer.locked, `${layer.name} locked`, (on) => act("layer", { layer: layer.name, locked: on }))),
    element("td", {}, checkbox(layer.wireframe, `${layer.name} wireframe`, (on) => act("layer", { layer: layer.name, wireframe: on }))),
    element("td", {}, element("input", { type: "number", min: 0, value: layer.group, class: "group",
      "aria-label": `${layer.name} group`,
      onchange: (event) => act("layer", { layer: layer.name, group: Number(event.target.value) }) })))));
}

function stateWords(state) {
  return [state.hidden ? "hidden" : "shown", state.locked ? "locked" : "unlocked",
    state.wireframe ? "wireframe" : "solid", `group ${state.group}`].join(", ");
}

function storedStatesRow(combination, layers) {
  const current = new Map(layers.map((layer) => [layer.name, layer]));
  const rows = combination.states.map((stored) => {
    const now = current.get(stored.layer);
    const differs = now && (now.flags & 0xffff) !== (stored.flags & 0xffff) || now && now.group !== stored.group;
    return element("tr", { class: differs ? "differs" : "", "data-stored": stored.layer },
      element("td", {}, stored.layer), element("td", {}, stateWords(stored)),
      element("td", {}, now ? (differs ? stateWords(now) : "the same") : "no such layer"));
  });
  const table = element("table", { class: "stored" },
    element("thead", {}, element("tr", {}, element("th", {}, "Layer"), element("th", {}, "Stored"), element("th", {}, "Now"))),
    element("tbody", {}, ...rows));
  return element("tr", { class: "stored-states", "data-states-of": combination.name },
    element("td", { colspan: 5 }, table));
}

const openStates = new Set();

function drawCombinations(state) {
  const body = document.querySelector("#combinations tbody");
  const name = "current-combination";
  const rows = [element("tr", { "data-combination": "" },
    element("td", {}, element("input", { type: "radio", name, checked: state.project.current === null,
      "aria-label": "Individuell current", onchange: () => act("current", { combination: null }) })),
    element("td", {}, element("em", {}, "Individuell")), element("td"), element("td", { class: "reserve" }), element("td"))];
  for (const combination of state.project.combinations) {
    const toggle = element("button", { type: "button", class: "states-toggle", "aria-expanded": String(openStates.has(combination.name)),
      onclick: () => {
        if (openStates.has(combination.name)) openStates.delete(combination.name);
        else openStates.add(combination.name);
        drawCombinations(page.state);
      } }, openStates.has(combination.name) ? "Hide states" : "States");
    rows.push(element("tr", { "data-combination": combination.name, class: combination.current ? "current" : "" },
      element("td", {}, element("input", { type: "radio", name, checked: combination.current,
        "aria-label": `${combination.name} current`, onchange: () => act("current", { combination: combination.name }) })),
      element("td", {}, combination.name),
      element("td", {}, String(combination.count)),
      element("td", { class: "reserve" }, checkbox(combination.reserved, `${combination.name} reserved`,
        (on) => act("reserve", { combination: combination.name, reserved: on }))),
      element("td", {}, toggle)));
    if (openStates.has(combination.name)) rows.push(storedStatesRow(combination, state.project.layers));
  }
  body.replaceChildren(...rows);
  document.getElementById("combinations").classList.toggle("shared", state.project.shared);

  const changes = document.getElementById("changes");
  changes.replaceChildren(...state.changes.slice().reverse().map((change) =>
    element("li", { "data-change": change.combination },
      element("strong", {}, `${change.created ? "Created" : "Stored into"} ${change.quoted}: `), change.summary)));
}

// ----- The add-on's windows: the toolkit's own picture of each (its SVG, drawn from the window's model), with
// the places the user acts on laid over it from the same model.

function px(units) {
  return `${units * SCALE}px`;
}

function place(node, rect) {
  node.style.left = px(rect.x);
  node.style.top = px(rect.y);
  node.style.width = px(rect.width);
  node.style.height = px(rect.height);
  return node;
}

// The picture as an element. The server gives each window's picture ids of its own, so several stand in the page.
function pictureOf(window) {
  return document.importNode(new DOMParser().parseFromString(window.svg, "image/svg+xml").documentElement, true);
}

// Where the client area begins in the picture, in dialog units: below the frame's border and title bar.
function clientOrigin(svg) {
  const found = /translate\(([-\d.]+),\s*([-\d.]+)\)/.exec(svg.querySelector("g.client")?.getAttribute("transform") || "");
  return found ? { x: Number(found[1]), y: Number(found[2]) } : { x: 0, y: 0 };
}

// A push button of the picture made one the page's user (and a test) can press: with the mouse, or with Space
// when it has the focus. Enter is the window's key (windowKeys): the toolkit presses the default button with it.
function makeButton(group, label, enabled, press) {
  group.setAttribute("role", "button");
  group.setAttribute("aria-label", label);
  group.setAttribute("tabindex", "-1");
  if (!enabled) group.setAttribute("aria-disabled", "true");
  group.classList.add("dg-press");
  group.addEventListener("click", () => { if (enabled) press(); });
  group.addEventListener("keydown", (event) => {
    if (enabled && event.key === " ") {
      event.preventDefault();
      press();
    }
  });
}

function listRows(window, item) {
  const list = item.list;
  const top = list.headerHeight;
  const fits = Math.max(0, Math.ceil((item.rect.height - top) / list.rowHeight));
  const area = element("div", { class: "dg-rows", role: "listbox", tabindex: "-1", "data-focus-item": item.number,
    "aria-label": list.header.map((field) => field.text).join(" ") });
  place(area, { x: item.rect.x, y: item.rect.y + top, width: item.rect.width, height: item.rect.height - top });
  for (let row = list.scrollTop; row < list.scrollTop + fits && row <= list.rows.length; row += 1) {
    const option = element("div", {
      class: `dg-row${row === list.selected ? " selected" : ""}`, role: "option",
      "aria-selected": String(row === list.selected), "data-row": row,
      onclick: () => {
        // The second click of a double click finds the row selected already and sends nothing more.
        if (!item.enabled || row === list.selected) return;
        list.selected = row;
        userAction({ action: "select", window: window.id, row, text: list.rows[row - 1][0] });
      },
      ondblclick: () => {
        if (item.enabled) userAction({ action: "double-click", window: window.id, row, text: list.rows[row - 1][0] });
      },
    }, list.rows[row - 1].join(" | "));
    option.style.top = px((row - list.scrollTop) * list.rowHeight);
    option.style.height = px(list.rowHeight);
    area.append(option);
  }
  area.addEventListener("wheel", (event) => {
    event.preventDefault();
    const last = Math.max(1, list.rows.length - fits + 1);
    const row = Math.min(last, Math.max(1, list.scrollTop + Math.sign(event.deltaY)));
    if (item.enabled && row !== list.scrollTop) {
      list.scrollTop = row;
      userAction({ action: "scroll", window: window.id, row });
    }
  }, { passive: false });
  return area;
}

// A text field sends its text when it loses the focus, and before a key of the window (windowKeys) acts: the
// toolkit's field holds each letter as it is typed, so its Enter presses the default button with the text in.
// It sends nothing when the toolkit's field holds the text already and has the focus.
function textField(window, item) {
  const field = place(element("input", { type: "text", class: "dg-edit", value: item.text, disabled: !item.enabled,
    "data-item": item.number, "data-focus-item": item.number, "aria-label": `item ${item.number}` }), item.rect);
  let sent = { text: item.text, focused: window.focus === item.number };
  field.commit = () => {
    if (sent.text === field.value && sent.focused) return;
    sent = { text: field.value, focused: true };
    userAction({ action: "type", window: window.id, text: field.value, item: item.number });
  };
  field.addEventListener("change", () => { if (sent.text !== field.value) field.commit(); });
  return field;
}

// The keys the toolkit acts on, by the browser's names for them; a key with Shift, Ctrl, Alt or Meta is the
// browser's (Shift+Tab leaves the window).
const TOOLKIT_KEYS = { Enter: "enter", Escape: "escape", ArrowUp: "up", ArrowDown: "down", Tab: "tab" };

function toolkitKey(event) {
  if (event.shiftKey || event.ctrlKey || event.altKey || event.metaKey || event.isComposing) return null;
  return TOOLKIT_KEYS[event.key] || null;
}

// While the page's focus is in a drawn window, its keys go to the toolkit, which acts in the front window as
// the host's keyboard does; a text field first sends what was typed into it.
function windowKeys(frame) {
  frame.addEventListener("keydown", (event) => {
    const key = toolkitKey(event);
    if (!key) return;
    event.preventDefault();
    event.target.closest("input.dg-edit")?.commit();
    userAction({ action: "key", key });
  });
}

// The grip at the bottom right: dragging it resizes the window by whole dialog units.
function resizeGrip(window, frame) {
  const grip = element("div", { class: "dg-grip", title: "Drag to resize", "aria-label": `resize ${window.title}` });
  grip.addEventListener("pointerdown", (down) => {
    down.preventDefault();
    grip.setPointerCapture(down.pointerId);
    const outline = element("div", { class: "dg-resize-outline" });
    frame.append(outline);
    const move = (event) => {
      outline.style.width = `${Math.max(20, frame.offsetWidth + event.clientX - down.clientX)}px`;
      outline.style.height = `${Math.max(20, frame.offsetHeight + event.clientY - down.clientY)}px`;
    };
    const up = (event) => {
      grip.removeEventListener("pointermove", move);
      grip.removeEventListener("pointerup", up);
      outline.remove();
      const dh = window.growsHorizontally ? Math.round((event.clientX - down.clientX) / SCALE) : 0;
      const dv = window.growsVertically ? Math.round((event.clientY - down.clientY) / SCALE) : 0;
      if (dh !== 0 || dv !== 0) userAction({ action: "resize", window: window.id, dh, dv });
    };
    grip.addEventListener("pointermove", move);
    grip.addEventListener("pointerup", up);
  });
  return grip;
}

function drawWindow(window) {
  const svg = pictureOf(window);
  const isAlert = window.kind === "alert";
  const frame = element("div", {
    class: `dg-window dg-${window.kind}`, "data-window": window.id, "data-kind": window.kind,
    role: isAlert ? "alertdialog" : "dialog", "aria-label": window.title, tabindex: "0",
  }, svg);
  windowKeys(frame);
  const origin = clientOrigin(svg);
  const client = element("div", { class: "dg-hits" });
  client.style.left = px(origin.x);
  client.style.top = px(origin.y);
  frame.append(client);

  for (const item of window.items) {
    const group = svg.querySelector(`g.client > g[data-item="${item.number}"]`);
    if (item.kind === "button" && group) {
      makeButton(group, item.text, item.enabled, () => userAction({ action: "click", window: window.id, item: item.number }));
      group.dataset.focusItem = item.number;
    } else if (item.kind === "list") {
      client.append(listRows(window, item));
    } else if (item.kind === "edit") {
      client.append(textField(window, item));
    }
  }
  if (isAlert) {
    for (const button of window.alert.buttons) {
      const group = svg.querySelector(`g[data-button="${button.number}"]`);
      if (group) makeButton(group, button.text, true, () => userAction({ action: "acknowledge", button: button.number }));
    }
  } else {
    // The close box sits at the right end of the title bar.
    const title = origin.y - origin.x;
    const close = element("button", { type: "button", class: "dg-close", "aria-label": `close ${window.title}`,
      onclick: () => userAction({ action: "close", window: window.id }) });
    Object.assign(close.style, { right: px(origin.x), top: px(origin.x), width: px(title), height: px(title) });
    frame.append(close);
    if (window.growsHorizontally || window.growsVertically) frame.append(resizeGrip(window, frame));
  }
  return frame;
}

// The page's focus in the front window where the toolkit's focus is: its text field, list or button, else the
// window itself.
function focusFrontWindow(state, frames) {
  const index = state.windows.findIndex((window) => state.front && window.id === state.front.id);
  if (index < 0) return;
  const frame = frames[index];
  const window = state.windows[index];
  const target = (window.focus && frame.querySelector(`[data-focus-item="${window.focus}"]`)) || frame;
  target.focus({ preventScroll: true });
  // A dialog or alert taller or wider than the browser's window is scrolled to show its buttons.
  if (window.kind !== "palette") [...frame.querySelectorAll("[role=button]")].pop()?.scrollIntoView({ block: "nearest", inline: "nearest" });
}

// What the user typed into a text field and has not sent yet survives a redraw that left the field's text as it
// was (the page is drawn anew when the browser's window gets the focus back, for one).
function keepTyping(old, frames) {
  if (!old || old.value === old.defaultValue) return;
  const windowId = old.closest(".dg-window").dataset.window;
  for (const frame of frames) {
    const field = frame.dataset.window === windowId && frame.querySelector(`input.dg-edit[data-item="${old.dataset.item}"]`);
    if (field && field.defaultValue === old.defaultValue) field.value = old.value;
  }
}

// A combination made with "Neu..." is in the project at once, and in the palette from the next project event that
// refreshes its list, as the add-on does it: one line under the palette says so while any is missing there.
function notYetInPalette(state) {
  const palette = state.windows.find((window) => window.kind === "palette");
  const list = palette?.items.find((item) => item.list)?.list;
  if (!list) return null;
  const listed = new Set(list.rows.map((row) => row[0]));
  const missing = state.project.combinations.map((combination) => combination.name).filter((name) => !listed.has(name));
  if (missing.length === 0) return null;
  const named = missing.slice(0, 3).map((name) => `"${name}"`).join(", ") +
    (missing.length > 3 ? ` and ${missing.length - 3} more` : "");
  return element("p", { class: "palette-note", id: "palette-note" },
    `${named} ${missing.length === 1 ? "is" : "are"} in the project but not yet in the palette: the palette lists ` +
    "combinations anew at the next project event that refreshes it (new-project, open-project, save-project, " +
    "shared-project-change).");
}

function drawWindows(state) {
  const desktop = document.getElementById("desktop");
  const layer = document.getElementById("shade");
  const frames = state.windows.map((window) => drawWindow(window));
  // A modal dialog or an alert, and the ones it opened, are drawn over the page, in the middle of the browser's
  // window, where the user looks; while one waits, the rest of the page takes neither the mouse nor the keyboard.
  let modal = false;
  const palettes = [];
  const modals = [];
  state.windows.forEach((window, index) => {
    if (window.kind !== "palette") modal = true;
    if (modal) {
      modals.push(frames[index]);
    } else {
      frames[index].inert = state.modal;
      palettes.push(frames[index]);
    }
  });
  for (const blocked of document.querySelectorAll("header.bar, #host, .transcript-panel")) blocked.inert = state.modal;
  // The keyboard stays with the add-on's windows when it was there, and a modal window that opens takes it.
  const hadKeyboard = Boolean(document.activeElement?.closest(".dg-window"));
  keepTyping(document.activeElement?.closest("input.dg-edit"), frames);
  const newFront = state.front ? state.front.id : null;
  const modalOpened = state.modal && newFront !== page.frontId;
  page.frontId = newFront;
  document.getElementById("no-window").hidden = frames.length > 0;
  for (const old of document.querySelectorAll(".dg-window, #palette-note")) old.remove();
  desktop.append(...palettes);
  const note = notYetInPalette(state);
  if (note) desktop.append(note);
  layer.append(...modals);
  layer.hidden = !state.modal;
  document.body.classList.toggle("modal-waiting", state.modal);
  if (hadKeyboard || modalOpened) focusFrontWindow(state, frames);
}

// ----- The transcript.

function drawTranscript(state) {
  const transcript = document.getElementById("transcript");
  const lines = state.transcript.lines;
  if (state.transcript.from < page.transcriptSize) {
    transcript.replaceChildren();
    page.transcriptSize = state.transcript.from;
  }
  const stick = transcript.scrollTop + transcript.clientHeight >= transcript.scrollHeight - 4;
  for (const line of lines) {
    transcript.append(element("span", { class: `line ${line.kind || "narration"}` },
      element("span", { class: "label" }, (line.kind || "").padEnd(6)), line.text, "\n"));
  }
  page.transcriptSize = state.transcript.size;
  if (stick) transcript.scrollTop = transcript.scrollHeight;
}

function draw(state) {
  page.state = state;
  drawMenus(state);
  drawProject(state);
  drawLayers(state);
  drawCombinations(state);
  drawWindows(state);
  drawTranscript(state);
  document.body.dataset.steps = state.steps;
}

// ----- The tools.

function saveScript() {
  enqueue(async () => {
    const answer = await request("GET", "/api/script");
    if (answer.status !== 200) {
      showStatus((answer.json && answer.json.error) || `the server answered ${answer.status}`, true);
      return;
    }
    const link = element("a", { href: URL.createObjectURL(new Blob([answer.text], { type: "text/plain" })),
      download: "session.qmr" });
    document.body.append(link);
    link.click();
    link.remove();
    showStatus("The session is saved as session.qmr: replay it with qmr-host run session.qmr", false);
  });
}

document.addEventListener("DOMContentLoaded", () => {
  document.getElementById("save-script").addEventListener("click", saveScript);
  document.getElementById("save-project").addEventListener("click", () => act("project/save", {}));
  document.getElementById("open-project").addEventListener("click", () =>
    act("project/open", { project: Number(document.getElementById("project-file").value) }));
  document.getElementById("shared").addEventListener("change", (event) => act("shared", { shared: event.target.checked }));
  document.addEventListener("click", (event) => {
    if (!event.target.closest(".menu")) for (const list of document.querySelectorAll(".menu-items")) list.hidden = true;
  });
  window.addEventListener("focus", refresh);
  document.addEventListener("visibilitychange", () => { if (!document.hidden) poll(); });
  setInterval(poll, POLL_INTERVAL);
  refresh();
});

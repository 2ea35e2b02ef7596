// Polyfills first, in this order, before any library is loaded.
import 'core-js/modules/es6.array.iterator';
import 'core-js/modules/es6.promise';
import 'core-js/modules/es6.object.assign';
import 'core-js/modules/es7.promise.finally';

import Vue from 'vue';
import App from './App.vue';
import VueApexCharts from 'vue-apexcharts';
import { OnPageStart } from '@tarnwick/shell-page';

Vue.use(VueApexCharts);
Vue.component('apexchart', VueApexCharts);

OnPageStart(function () {
  new Vue({
    render: function (h) {
      return h(App);
    }
  }).$mount('#app');
});
